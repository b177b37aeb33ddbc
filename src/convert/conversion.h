// What a converter works with: where its progress texts go, the archive
// handle (number 1), the output handle (number 2), and the PowerTable built
// before dispatch.
#pragma once

#include <string_view>

#include "convert/power_table.h"
#include "fileio/archive_file.h"

namespace debundle {

// The converters' progress lines ("Generating WALLS.DAT..."). The program's
// console takes them; anything else that runs a converter may record them.
class ProgressOutput {
 public:
  // Writes the text where the last one ended.
  virtual void writeText(std::string_view text) = 0;
  // Writes the text, then ends the line.
  virtual void writeLine(std::string_view text) = 0;

 protected:
  ~ProgressOutput() = default;
};

struct Conversion {
  ProgressOutput& progress;
  ArchiveFile& archive;
  ArchiveFile& output;
  const PowerTable& powers;
};

}  // namespace debundle
