// An archive's kind from a word or a file name, and what the archive holds,
// entry by entry, as its layout describes it. Whether and how debundle
// unpacks it is unpacking.h's.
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
// The kind given, or else the one the path's name tells; refused when
// neither says.
ArchiveKind kindOfArchive(std::string_view path, std::optional<ArchiveKind> given);

// One line per entry, fields separated by tabs: index, name (where the
// format has one), offset, length, and for walls and boards the block's W
// and code-stream size, for pictures their size in pixels ("64x64") where
// giflib reads them. A directory whose count does not fit lists nothing;
// walls and boards end at a block whose code stream no buffer holds.
std::vector<std::string> listEntries(ArchiveKind kind, const Bytes& archive);

}  // namespace debundle
