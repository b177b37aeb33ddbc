/*
 * Turns what an archive unpacks to into a list of named entries, and joins such a list back into
 * one file. entriesOfFile is the way in for a whole file: an images file is checked for size and
 * cut directly, an archive goes through unpackInMemory and then entriesOf, which cuts or copies by
 * kind. joinedEntries reverses the cut for the kinds that unpack to a single file.
 */
#include "bundle/archive_entries.h"

#include "base/ascii.h"
#include "convert/story_format.h"

namespace debundle {
namespace {

std::vector<Entry> imageEntries(const WallBoardVariant& variant, const Bytes& images) {
  std::vector<Entry> entries;
  // Offsets past the end are held at the end, so a file that stops inside an image gives a shorter
  // last entry: without a header, 5,000 bytes give image 0 of 4,096 bytes and image 1 of 904.
  const auto at = [&](std::int64_t offset) {
    return images.begin() + static_cast<std::ptrdiff_t>(std::min<std::int64_t>(
                                offset, static_cast<std::int64_t>(images.size())));
  };
  if (variant.outputHeader > 0)
    entries.push_back({"header", Bytes(at(0), at(variant.outputHeader))});
  for (int j = 0; variant.outputHeader + std::int64_t{j} * kImageSize < std::ssize(images); ++j) {
    const std::int64_t start = variant.outputHeader + std::int64_t{j} * kImageSize;
    entries.push_back({imageEntryName(j), Bytes(at(start), at(start + kImageSize))});
  }
  return entries;
}

// The records between the backslash lines.
std::vector<Entry> recordEntries(const Bytes& story) {
  // The separators belong to no record, so two of them make three records. An empty story is one
  // empty record, and a story that ends in a separator ends in an empty record.
  std::vector<Entry> entries;
  std::size_t start = 0;
  for (;;) {
    const auto end = std::search(story.begin() + static_cast<std::ptrdiff_t>(start), story.end(),
                                 kStorySeparator.begin(), kStorySeparator.end());
    entries.push_back({recordEntryName(static_cast<int>(entries.size())),
                       Bytes(story.begin() + static_cast<std::ptrdiff_t>(start), end)});
    if (end == story.end()) return entries;
    start = static_cast<std::size_t>(end - story.begin()) + kStorySeparator.size();
  }
}

}  // namespace

std::optional<KnownFile> knownFileOf(std::string_view path) {
  const std::string file = upperCase(baseName(path));
  for (const KnownArchive& archive : kArchives) {
    if (archive.archiveName == file) return KnownFile{archive.kind, false};
    // `outputs` is compared for walls and boards only; what another kind unpacks to is not known
    // by its name here.
    const bool images = archive.kind == ArchiveKind::Walls || archive.kind == ArchiveKind::Boards;
    if (images && archive.outputs == file) {
      return KnownFile{archive.kind, true};
    }
  }
  return std::nullopt;
}

KnownFile knownFile(std::string_view path) {
  if (const std::optional<KnownFile> known = knownFileOf(path)) return *known;
  refuse(path,
         "is not known by its name: bundle knows the archives, WALLS.DAT and BOARDS.DAT "
         "by the names debundle gives them, in any case");
}

// Whatever is not walls gets the layout of boards, so the caller must pass one of these two kinds.
const WallBoardVariant& wallBoardVariant(ArchiveKind kind) {
  return kind == ArchiveKind::Walls ? kWalls : kBoards;
}

// Added to an image's number this gives its index in the entries: image 12 is entry 13 in walls
// and entry 12 in boards.
std::size_t headerEntries(ArchiveKind kind) {
  return kind == ArchiveKind::Walls ? 1 : 0;
}

std::string imageEntryName(int image) {
  return "image " + std::to_string(image);
}

std::string recordEntryName(int record) {
  return "record " + std::to_string(record);
}

// Walls, boards and the story unpack to one file, so only the first is read and cut up, and no
// files give no entries. The other kinds leave the switch and become one entry per file.
std::vector<Entry> entriesOf(ArchiveKind kind, const std::vector<WrittenFile>& files) {
  switch (kind) {
    case ArchiveKind::Walls:
    case ArchiveKind::Boards:
      return files.empty() ? std::vector<Entry>{}
                           : imageEntries(wallBoardVariant(kind), files.front().bytes);
    case ArchiveKind::Story:
      return files.empty() ? std::vector<Entry>{} : recordEntries(files.front().bytes);
    case ArchiveKind::Songs:
    case ArchiveKind::Sounds:
    case ArchiveKind::Tanvo:
      break;
  }
  std::vector<Entry> entries;
  for (const WrittenFile& file : files) entries.push_back({file.name, file.bytes});
  return entries;
}

std::vector<Entry> entriesOfFile(const InputFile& file, KnownFile known) {
  if (known.unpacked) {
    const WallBoardVariant& variant = wallBoardVariant(known.kind);
    const std::int64_t size = imagesFileSize(variant);
    // Checked before the cut, because imageEntries would take a file of the wrong size and give a
    // short or extra image.
    if (std::ssize(file.bytes) != size) {
      refuse(file.name, "is " + withThousands(std::ssize(file.bytes)) +
                            " bytes long; it must be exactly " + withThousands(size));
    }
    return imageEntries(variant, file.bytes);
  }
  std::vector<Entry> entries;
  unpackInMemory(known.kind, file.bytes, [&](const Unpacking& unpacking) {
    if (unpacking.failure) refuse(file.name, "debundle stops: " + *unpacking.failure);
    entries = entriesOf(known.kind, unpacking.files);
    return 0;
  });
  return entries;
}

Bytes joinedEntries(ArchiveKind kind, const std::vector<Entry>& entries) {
  Bytes joined;
  for (const Entry& entry : entries) {
    // The test compares addresses and not contents, as a later record may equal the first. Three
    // records get two separators, the form recordEntries cuts apart.
    if (kind == ArchiveKind::Story && &entry != &entries.front()) {
      joined.insert(joined.end(), kStorySeparator.begin(), kStorySeparator.end());
    }
    joined.insert(joined.end(), entry.bytes.begin(), entry.bytes.end());
  }
  return joined;
}

}  // namespace debundle
