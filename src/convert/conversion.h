// What a converter works with: where its progress texts go, the archive
// handle (number 1), the output handle (number 2), the PowerTable built
// before dispatch, and whoever observes the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/power_table.h"
#include "fileio/archive_file.h"

namespace debundle {

// A note on the converters themselves. Their byte handling is the program's
// behaviour, not a detail of it: every buffer made, sliced, read or written,
// at the size and in the order it is, is a point where a damaged archive
// stops the program, and the failure report gives that operation's message
// and place, with everything written before it kept. Checking a length
// before its buffer is made, merging two reads, skipping a buffer that is
// never looked at or reading a field another way would change what a
// damaged archive does, so these operations stay as they are even where
// they look roundabout. The layouts they read are described once, in the
// *_format.h header beside each converter.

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

// Told what a conversion does without a word, so that bundle check can say
// it; debundle itself tells nobody.
class ConversionObserver {
 public:
  // Wall or board block `block` produced `count` bytes; its image keeps
  // the first 4,096 of them, or the previous block's bytes after fewer.
  virtual void blockDecoded(int block, std::int32_t count) = 0;

 protected:
  ~ConversionObserver() = default;
};

struct Conversion {
  ProgressOutput& progress;
  ArchiveFile& archive;
  ArchiveFile& output;
  const PowerTable& powers;
  ConversionObserver* observer = nullptr;
};

}  // namespace debundle
