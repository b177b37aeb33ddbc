// What an archive unpacks to, entry by entry, as a modder changes it: the
// images of walls and boards by number (walls' first 1,024 bytes are its
// header), the story's records by number, and the songs, sounds and
// pictures by the files debundle writes. replace and diff work on these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/packing.h"
#include "bundle/unpacking.h"
#include "convert/archive_registry.h"
#include "convert/wall_board_format.h"

namespace debundle {

struct Entry {
  std::string name;  // "image 12", "record 3", "INTRO.TUN"
  Bytes bytes;       // what it unpacks to

  bool operator==(const Entry&) const = default;
};

// A file bundle knows by its name, in any case: one of the archives, or the
// images file that walls or boards unpack to (WALLS.DAT, BOARDS.DAT).
struct KnownFile {
  ArchiveKind kind;
  bool unpacked;  // the images file, not the archive
};
std::optional<KnownFile> knownFileOf(std::string_view path);
// The same, refused when bundle does not know the file by its name.
KnownFile knownFile(std::string_view path);

// The layout of walls or boards.
const WallBoardVariant& wallBoardVariant(ArchiveKind kind);

// How many entries come before the images: walls' header, none in boards.
std::size_t headerEntries(ArchiveKind kind);

std::string imageEntryName(int image);
std::string recordEntryName(int record);

// The entries of what debundle writes from an archive of `kind`.
std::vector<Entry> entriesOf(ArchiveKind kind, const std::vector<WrittenFile>& files);

// The entries of a file: an archive's through debundle itself, refused when
// debundle stops on it; an images file's as it stands, refused when it is
// not of its size.
std::vector<Entry> entriesOfFile(const InputFile& file, KnownFile known);

// The one file that walls, boards or the story unpack to, from its
// entries: images back to back, records joined by the backslash lines.
Bytes joinedEntries(ArchiveKind kind, const std::vector<Entry>& entries);

}  // namespace debundle
