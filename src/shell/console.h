// Console: all text the program shows goes through here. It keeps the
// current column for the fit rule (a text that no longer fits the line
// starts a new one) and writes every line end as CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/conversion.h"
#include "platform/host.h"

namespace debundle {

class Console final : public ProgressOutput {
 public:
  explicit Console(Host& host);

  void writeText(std::string_view text) override;
  void writeLine(std::string_view text = {}) override;
  // The next key: one character, or NUL and a code for an extended key.
  // Nothing when redirected input is exhausted.
  std::optional<std::string> pollKey() { return host_.waitKey(); }

  bool bothAreConsole() const { return inputIsConsole_ && outputIsConsole_; }

 private:
  void emit(std::string_view bytes);
  void endLine();

  Host& host_;
  bool inputIsConsole_;
  bool outputIsConsole_;
  int lineWidth_;
  int column_ = 0;
};

}  // namespace debundle
