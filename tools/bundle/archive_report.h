// What an archive holds, entry by entry, and everything in it that would
// keep debundle from unpacking it cleanly, found in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/packing.h"
#include "convert/archive_registry.h"

namespace debundle {

std::optional<ArchiveKind> kindOfWord(std::string_view word);
// From a path's file name, whatever its case: ".../walls.bnd" is walls.
std::optional<ArchiveKind> kindOfFile(std::string_view path);

struct ArchiveReport {
  // One line per entry, fields separated by tabs: index, name (where the
  // format has one), offset, length, and for walls and boards the block's
  // W and code-stream size.
  std::vector<std::string> entries;
  // Each inconsistency, as a sentence.
  std::vector<std::string> problems;
  // Walls and boards: the images as debundle writes them, 4,096 bytes
  // each, for the blocks decoded before any failure.
  Bytes images;
};

ArchiveReport inspectArchive(ArchiveKind kind, const Bytes& archive);

}  // namespace debundle
