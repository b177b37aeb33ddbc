#include "shell/console.h"

#include <string>

namespace debundle {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A text this long always starts on a fresh line, whatever the width.
constexpr int kLongText = 256;

}  // namespace

Console::Console(Host& host)
    : host_(host),
      inputIsConsole_(host.inputIsConsole()),
      outputIsConsole_(host.outputIsConsole()),
      lineWidth_(host.consoleWidth()) {}

void Console::emit(std::string_view bytes) {
  host_.writeOutput({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

void Console::endLine() {
  emit(kLineEnd);
  column_ = 0;
}

void Console::writeText(std::string_view text) {
  const int length = static_cast<int>(text.size());
  if (column_ != 0 && (length >= kLongText || length > lineWidth_ - column_)) endLine();
  // A CR or LF inside a text is written as a whole line end; everything else
  // goes out as it is. On the screen the cursor wraps at the right edge.
  std::string out;
  out.reserve(text.size() + 2);
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      out += kLineEnd;
      column_ = 0;
    } else {
      out += c;
      if (++column_ == lineWidth_ && outputIsConsole_) column_ = 0;
    }
  }
  emit(out);
}

void Console::writeLine(std::string_view text) {
  writeText(text);
  endLine();
}

}  // namespace debundle
