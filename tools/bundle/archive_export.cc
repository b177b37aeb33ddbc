/*
 * Makes the files that an export writes out, together with a short phrase that counts them.
 * exportedFiles tells the kind from the source's name, unpacks an archive in memory, and hands the
 * result to exportedImages for walls and boards or to exportedEntries for the rest; an images file
 * skips the unpacking. Both helpers let `chosen` settle which entries are wanted.
 */
#include "bundle/archive_export.h"

#include "bundle/archive_entries.h"
#include "bundle/archive_listing.h"
#include "bundle/image_files.h"
#include "bundle/unpacking.h"
#include "convert/wall_board_format.h"

namespace debundle {
namespace {

constexpr auto kImage = static_cast<std::size_t>(kImageSize);

// The range includes both its ends. Without one it covers the whole list, and for a count of 0
// that is 0 to -1, on which the callers' loops do not run.
EntryRange chosen(const std::string& source, int count, std::string_view what,
                  std::optional<EntryRange> range) {
  if (!range) return {0, count - 1};
  requireRange(source, count, what, *range);
  return *range;
}

Exported exportedImages(const std::string& source, const Images& images,
                        std::optional<EntryRange> range, const Bytes& palette) {
  // The division drops a remainder, so a last piece shorter than an image is not exported.
  const int count = static_cast<int>(images.bytes.size() / kImage);
  const EntryRange chose = chosen(source, count, "images", range);
  Exported exported;
  for (int j = chose.first; j <= chose.last; ++j) {
    const auto start = images.bytes.begin() + static_cast<std::ptrdiff_t>(j * kImage);
    exported.files.push_back({imageFileName(j), encodeIndexedPng({kImageSide, kImageSide, palette,
                                                                  Bytes(start, start + kImage)})});
  }
  // Counted before the header joins the files, so that it is not taken for an image.
  exported.what = counted(exported.files.size(), "image", "images");
  if (!range && !images.header.empty()) {
    exported.files.push_back({std::string(kImagesHeaderName), images.header});
    exported.what += " and " + std::string(kImagesHeaderName);
  }
  return exported;
}

// Songs, sounds and pictures as debundle writes them; the story whole, or
// the records of a range.
Exported exportedEntries(const std::string& source, ArchiveKind kind,
                         const std::vector<WrittenFile>& written, std::optional<EntryRange> range) {
  const bool story = kind == ArchiveKind::Story;
  if (story && !range) {
    // Without a failure, debundle writes STORY.DAT whole.
    const WrittenFile& whole = written.at(0);
    return {{{whole.name, whole.bytes}}, whole.name, {}};
  }
  Exported exported;
  const std::vector<Entry> entries = entriesOf(kind, written);
  // Walls and boards do not come here, as exportedFiles sends them to exportedImages; what is left
  // after story, songs and sounds is pictures.
  const std::string_view one = story                         ? "record"
                               : kind == ArchiveKind::Songs  ? "song"
                               : kind == ArchiveKind::Sounds ? "sound"
                                                             : "picture";
  const std::string many = std::string(one) + "s";
  const EntryRange chose = chosen(source, static_cast<int>(entries.size()), many, range);
  for (int j = chose.first; j <= chose.last; ++j) {
    const Entry& entry = entries[static_cast<std::size_t>(j)];
    // Records have no file name of their own, so their number makes one; the other kinds keep the
    // name debundle gave the file.
    exported.files.push_back({story ? numberedFileName(j, ".txt") : entry.name, entry.bytes});
  }
  exported.what = counted(exported.files.size(), one, many);
  return exported;
}

}  // namespace

Exported exportedFiles(const InputFile& source, std::optional<EntryRange> range,
                       const std::optional<Bytes>& palette) {
  const auto kind = kindOfFile(source.name);
  // A name that is no archive's is taken as an images file's. The test of `!kind` comes first, so
  // `*kind` is read only when there is one.
  const bool images = !kind || *kind == ArchiveKind::Walls || *kind == ArchiveKind::Boards;
  if (palette && !images) refuse(source.name, "holds no images for --palette to colour");
  const Bytes colours = palette.value_or(greyPalette());
  if (!kind) return exportedImages(source.name, datImages(source), range, colours);
  Exported exported;
  unpackInMemory(*kind, source.bytes, [&](const Unpacking& unpacking) {
    if (unpacking.failure) refuse(source.name, "debundle stops: " + *unpacking.failure);
    if (images) {
      // Without a failure, debundle writes its one images file whole.
      const WrittenFile& dat = unpacking.files.at(0);
      exported = exportedImages(source.name, datImages({dat.name, dat.bytes}), range, colours);
    } else {
      exported = exportedEntries(source.name, *kind, unpacking.files, range);
    }
    // Set after the branches, since either one assigns the whole of `exported` and would wipe
    // warnings stored earlier.
    exported.warnings = unpacking.warnings;
    return 0;
  });
  return exported;
}

}  // namespace debundle
