/*
 * Runs exportedFiles on sample archives and on the plain files that belong to them, and checks the
 * names, bytes, summary text and warnings it returns. Exported images are decoded again with
 * readIndexedPng, so the tests compare pixels and palette and do not depend on how the PNG was
 * compressed. Songs, sounds, pictures and the story are held byte for byte to what unpackInMemory
 * yields for the same archive. The remaining tests cover ranges, the exact wording of refusals,
 * and an archive that is cut short.
 */
#include "bundle/archive_export.h"

#include <gtest/gtest.h>

#include "bundle/archive_entries.h"
#include "bundle/archive_packer.h"
#include "bundle/sample_set.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/indexed_png.h"

namespace debundle {
namespace {

using namespace debundle::testing;

std::vector<std::string> namesOf(const Exported& exported) {
  std::vector<std::string> names;
  for (const InputFile& file : exported.files) names.push_back(file.name);
  return names;
}

// Copies image j out of a plain file, where images are 64 by 64 pixels of one byte each, laid end
// to end after `header` bytes: 1,024 for walls, 0 for boards. Image 7 of the walls starts at 1,024
// + 7 * 4,096 = 29,696. The file must hold image j, as the copy relies on it.
Bytes imageOf(const InputFile& dat, std::size_t header, int j) {
  const auto start = dat.bytes.begin() + static_cast<std::ptrdiff_t>(header + j * 4096u);
  return Bytes(start, start + 4096);
}

TEST(ArchiveExport, WallsAsIndexedPngsAndTheirHeader) {
  const InputFile dat = sampleWalls();
  const Exported exported = exportedFiles(dat, std::nullopt, std::nullopt);
  // 448 images and the header, which comes last at index 448. The assertion stops the test before
  // the fixed indices below could run past a shorter list.
  ASSERT_EQ(exported.files.size(), 449u);
  EXPECT_EQ(exported.what, "448 images and header.bin");
  EXPECT_EQ(exported.files[7].name, "007.png");
  EXPECT_EQ(exported.files[447].name, "447.png");
  EXPECT_EQ(exported.files[448].name, "header.bin");
  EXPECT_EQ(exported.files[448].bytes, Bytes(dat.bytes.begin(), dat.bytes.begin() + 1024));
  // The first, an inner and the last image. With no palette given, the PNGs must carry the grey
  // one.
  for (const int j : {0, 7, 447}) {
    const IndexedImage png = readIndexedPng(exported.files[static_cast<std::size_t>(j)].bytes);
    EXPECT_EQ(png.width, 64);
    EXPECT_EQ(png.height, 64);
    EXPECT_EQ(png.pixels, imageOf(dat, 1024, j)) << j;
    EXPECT_EQ(png.palette, greyPalette()) << j;
  }
  // The archive exports as the file debundle writes from it.
  const Exported fromArchive =
      exportedFiles(sampleArchive(ArchiveKind::Walls), std::nullopt, std::nullopt);
  ASSERT_EQ(fromArchive.files.size(), exported.files.size());
  for (std::size_t i = 0; i < exported.files.size(); ++i) {
    EXPECT_EQ(fromArchive.files[i].name, exported.files[i].name);
    EXPECT_EQ(fromArchive.files[i].bytes, exported.files[i].bytes) << exported.files[i].name;
  }
  EXPECT_TRUE(fromArchive.warnings.empty());
}

TEST(ArchiveExport, ARangeOfImagesInAPalette) {
  const InputFile dat = sampleBoards();
  Bytes palette(768);
  // The cast wraps the values, so byte 37 is 259 - 256 = 3. This gives a palette unlike the grey
  // default, which shows that the caller's palette is the one written.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
  // Both ends of a range are included: 58 to 59 gives two images, the last two of the boards. File
  // names keep the image's number in the whole file, while the list starts at the range, so
  // files[1] is image 59.
  const Exported exported = exportedFiles(dat, EntryRange{58, 59}, palette);
  EXPECT_EQ(namesOf(exported), (std::vector<std::string>{"058.png", "059.png"}));
  EXPECT_EQ(exported.what, "2 images");
  const IndexedImage png = readIndexedPng(exported.files[1].bytes);
  EXPECT_EQ(png.pixels, imageOf(dat, 0, 59));
  EXPECT_EQ(png.palette, palette);
  // Any other name is a file of images without a header; with a range,
  // walls export no header.
  EXPECT_EQ(namesOf(exportedFiles({"tiles.raw", imageOf(dat, 0, 3)}, std::nullopt, std::nullopt)),
            std::vector<std::string>{"000.png"});
  EXPECT_EQ(namesOf(exportedFiles(sampleWalls(), EntryRange{4, 4}, std::nullopt)),
            std::vector<std::string>{"004.png"});
}

TEST(ArchiveExport, OtherKindsAsDebundleWritesThem) {
  for (const ArchiveKind kind :
       {ArchiveKind::Songs, ArchiveKind::Sounds, ArchiveKind::Tanvo, ArchiveKind::Story}) {
    const InputFile archive = sampleArchive(kind);
    std::vector<WrittenFile> written;
    // The files are copied out inside the callback so that they can be compared once it has
    // returned.
    unpackInMemory(kind, archive.bytes, [&](const Unpacking& unpacking) {
      written = unpacking.files;
      return 0;
    });
    const Exported exported = exportedFiles(archive, std::nullopt, std::nullopt);
    ASSERT_EQ(exported.files.size(), written.size()) << archive.name;
    for (std::size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(exported.files[i].name, written[i].name);
      EXPECT_EQ(exported.files[i].bytes, written[i].bytes) << written[i].name;
    }
  }
  const std::vector<InputFile> songs = samplePlainFiles(ArchiveKind::Songs);
  // Numbers count from 0, so this is the second song. It keeps its own file name instead of a
  // numbered one, and the summary uses the singular.
  const Exported second = exportedFiles(sampleArchive(ArchiveKind::Songs), EntryRange{1, 1}, {});
  EXPECT_EQ(namesOf(second), std::vector<std::string>{songs[1].name});
  EXPECT_EQ(second.what, "1 song");
  EXPECT_EQ(exportedFiles(sampleArchive(ArchiveKind::Sounds), std::nullopt, {}).what, "33 sounds");
  EXPECT_EQ(exportedFiles(sampleArchive(ArchiveKind::Tanvo), std::nullopt, {}).what, "3 pictures");
  EXPECT_EQ(exportedFiles(sampleArchive(ArchiveKind::Story), std::nullopt, {}).what, "STORY.DAT");
}

// A range of the story is its records, each as replace takes it back.
TEST(ArchiveExport, StoryRecordsByNumber) {
  const InputFile story = sampleStory();
  const std::vector<Entry> records =
      entriesOfFile(sampleArchive(ArchiveKind::Story), KnownFile{ArchiveKind::Story, false});
  // Records 1 and 2 are read below, so at least three must exist.
  ASSERT_GE(records.size(), 3u);
  const Exported exported = exportedFiles(sampleArchive(ArchiveKind::Story), EntryRange{1, 2}, {});
  EXPECT_EQ(namesOf(exported), (std::vector<std::string>{"001.txt", "002.txt"}));
  EXPECT_EQ(exported.what, "2 records");
  // The range starts at record 1, hence the shift by one between files and records.
  EXPECT_EQ(exported.files[0].bytes, records[1].bytes);
  EXPECT_EQ(exported.files[1].bytes, records[2].bytes);
}

TEST(ArchiveExport, Refusals) {
  // The archive opens with the blocks' lengths, two bytes each, which puts block 2's at offset 4.
  Bytes stopping = sampleArchive(ArchiveKind::Boards).bytes;
  encodeInt16(&stopping[2 * 2], -1);  // block 2's code stream cannot be made
  const InputFile songs = sampleArchive(ArchiveKind::Songs);
  // Counted from the sample set, so the expected text for songs follows the set if it grows.
  const int songCount = static_cast<int>(samplePlainFiles(ArchiveKind::Songs).size());
  // A range is refused whole if any part lies outside: 60 is one past the last image, and 50-70 is
  // not trimmed to 50-59. A reversed range gets the same wording, a one-number range is shown
  // without a dash, and an archive with no entries has a wording of its own. A walls file that is
  // only a header counts as malformed, not as zero images.
  const struct {
    InputFile source;
    std::optional<EntryRange> range;
    std::optional<Bytes> palette;
    std::string refusal;
  } cases[] = {
      {sampleArchive(ArchiveKind::Boards),
       EntryRange{60, 60},
       {},
       "BOARDS.BND: holds images 0 to 59; there is no 60"},
      {sampleBoards(),
       EntryRange{50, 70},
       {},
       "BOARDS.DAT: holds images 0 to 59; there is no 50-70"},
      {sampleBoards(), EntryRange{5, 4}, {}, "BOARDS.DAT: holds images 0 to 59; there is no 5-4"},
      {songs,
       EntryRange{songCount, songCount + 1},
       {},
       "SONGS.BND: holds songs 0 to " + std::to_string(songCount - 1) + "; there is no " +
           std::to_string(songCount) + "-" + std::to_string(songCount + 1)},
      {{"SONGS.BND", packArchive(ArchiveKind::Songs, {})},
       EntryRange{0, 0},
       {},
       "SONGS.BND: holds no songs; there is no 0"},
      {songs, std::nullopt, Bytes(768), "SONGS.BND: holds no images for --palette to colour"},
      {{"BOARDS.BND", stopping},
       std::nullopt,
       {},
       "BOARDS.BND: debundle stops: Illegal function call in module DEBUNDL  at address "
       "PPPP:PPPP"},
      {{"WALLS.DAT", Bytes(1024)},
       std::nullopt,
       {},
       "WALLS.DAT: its 1,024 bytes are not a 1,024-byte header and whole 4,096-byte images"},
  };
  for (const auto& c : cases) {
    // The stop message ends in an address; withoutPlaces leaves PPPP:PPPP there, so the comparison
    // does not hang on its digits.
    EXPECT_EQ(withoutPlaces(refusalOf([&] { exportedFiles(c.source, c.range, c.palette); })),
              c.refusal);
  }
}

// What debundle does without a word comes with the files.
TEST(ArchiveExport, WarningsOfTheUnpacking) {
  Bytes archive = sampleArchive(ArchiveKind::Boards).bytes;
  // Cutting the last 100 bytes must not cost an image: all 60 still come out, and the shortfall
  // appears only as a warning.
  archive.resize(archive.size() - 100);
  const Exported exported = exportedFiles({"BOARDS.BND", archive}, std::nullopt, std::nullopt);
  EXPECT_EQ(exported.files.size(), 60u);
  ASSERT_FALSE(exported.warnings.empty());
  EXPECT_TRUE(exported.warnings[0].starts_with("reads 100 bytes past the archive's end"))
      << exported.warnings[0];
}

}  // namespace
}  // namespace debundle
