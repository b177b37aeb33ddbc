// bundle export with the real executable in temporary folders: each kind
// as the files a modder edits, compared with what debundle writes and read
// back as an image editor reads a PNG; ranges, palettes and refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "bundle/sample_set.h"
#include "convert/archive_registry.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/indexed_png.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

namespace fs = std::filesystem;
using namespace debundle::testing;

// The sample archives in `folder`, and beside them what debundle writes.
void sampleAndDebundle(const TempDir& folder) {
  // ASSERT needs a function returning void, and on failure it leaves this helper only: the calling
  // test is marked failed but runs on.
  ASSERT_EQ(runBundle(folder.path(), {"sample"}).exitStatus, 0);
  for (const KnownArchive& archive : kArchives) {
    ASSERT_EQ(runRedirected(folder.path(), {std::string(archive.word)}).exitStatus, 0);
  }
}

// A relative path with the platform's separator, for use both as an argument and inside expected
// messages.
std::string path(const std::string& folder, const std::string& file) {
  return (fs::path(folder) / file).string();
}

TEST(ExportEndToEnd, OtherKindsAsDebundleWritesThem) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder;
  sampleAndDebundle(folder);
  // Walls and boards are missing here because they are exported as PNGs, not as the files debundle
  // writes; the next test covers them.
  const struct {
    ArchiveKind kind;
    std::string summary;
  } cases[] = {
      {ArchiveKind::Songs, "exported 4 songs of SONGS.BND into E\n"},
      {ArchiveKind::Sounds, "exported 33 sounds of SOUNDS.BND into E\n"},
      {ArchiveKind::Tanvo, "exported 3 pictures of TANVO.BND into E\n"},
      {ArchiveKind::Story, "exported STORY.DAT of STORY.BND into E\n"},
  };
  // Read before the first export, so the map holds debundle's files and the archives but nothing
  // that bundle exports.
  std::map<std::string, Bytes> debundled = filesIn(folder.path());
  for (const auto& c : cases) {
    const std::string archive(knownArchive(c.kind).archiveName);
    // All four kinds go into the same folder without --force, which works as long as no two kinds
    // share a file name.
    const RunResult result = runBundle(folder.path(), {"export", archive, "-o", "E"});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.output, c.summary);
    EXPECT_EQ(result.errors, "");
  }
  for (const KnownArchive& archive : kArchives) debundled.erase(std::string(archive.archiveName));
  debundled.erase("WALLS.DAT");
  debundled.erase("BOARDS.DAT");
  debundled.erase("E");
  // 41 files should be left on both sides: 4 songs, 33 sounds, 3 pictures and the story. Export
  // writes no song list, so none has to be removed.
  EXPECT_EQ(filesIn(folder / "E"), debundled);
}

TEST(ExportEndToEnd, WallsAndBoardsAsIndexedPngs) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder;
  sampleAndDebundle(folder);
  // The second row gives export the unpacked .DAT file instead of the archive. The header size is
  // 0 for boards, which have none, and then no header.bin may appear.
  const struct {
    std::string file, folder, summary;
    int images;
    std::size_t header;
  } cases[] = {
      {"WALLS.BND", "W", "exported 448 images and header.bin of WALLS.BND into W\n", 448, 1024},
      {"WALLS.DAT", "WD", "exported 448 images and header.bin of WALLS.DAT into WD\n", 448, 1024},
      {"BOARDS.BND", "B", "exported 60 images of BOARDS.BND into B\n", 60, 0},
  };
  Bytes grey;
  // The palette expected when none is given: three equal bytes for each of 256 indices, 768 in
  // all, so that a pixel's index is also its grey.
  for (int i = 0; i < 256; ++i) grey.insert(grey.end(), 3, static_cast<std::uint8_t>(i));
  for (const auto& c : cases) {
    const RunResult result = runBundle(folder.path(), {"export", c.file, "-o", c.folder});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.output, c.summary);
    // Both rows of walls, and only they, have 448 images, so the count is enough to choose the
    // file to compare with.
    const Bytes dat = folder.read(c.images == 448 ? "WALLS.DAT" : "BOARDS.DAT");
    const std::map<std::string, Bytes> files = filesIn(folder / c.folder);
    // 448 images and header.bin make 449 files for walls; boards have just their 60.
    ASSERT_EQ(files.size(), static_cast<std::size_t>(c.images) + (c.header > 0 ? 1 : 0)) << c.file;
    if (c.header > 0) {
      EXPECT_EQ(files.at("header.bin"), Bytes(dat.begin(), dat.begin() + 1024));
    }
    for (int j = 0; j < c.images; ++j) {
      const std::string number = "00" + std::to_string(j);
      // Keeps the last three characters, which pads to three digits: 7 gives "007", 59 gives
      // "0059" and then "059", and 447 gives "00447" and then "447".
      const std::string name = number.substr(number.size() - 3) + ".png";
      const IndexedImage png = readIndexedPng(files.at(name));
      // Image j starts after the header and j blocks of 64 x 64 = 4096 bytes: for walls, image 5
      // starts at 1024 + 20480 = 21504.
      const auto start = dat.begin() + static_cast<std::ptrdiff_t>(c.header + 4096u * j);
      ASSERT_EQ(png.width, 64);
      ASSERT_EQ(png.height, 64);
      // ASSERT ends the test at the first wrong image instead of printing a failure for each of
      // the hundreds after it.
      ASSERT_EQ(png.pixels, Bytes(start, start + 4096)) << c.file << " " << name;
      ASSERT_EQ(png.palette, grey) << name;
    }
  }
  EXPECT_EQ(filesIn(folder / "W"), filesIn(folder / "WD"));
}

TEST(ExportEndToEnd, PalettesFromEachKindOfFile) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder;
  // 245760 is 60 images of 4096 bytes, the full length of a BOARDS.DAT.
  folder.write("BOARDS.DAT", Bytes(245760, 9));
  Bytes sixBit(768), eightBit(768);
  for (std::size_t i = 0; i < 768; ++i) {
    // Both palette files are 768 bytes long, so their length does not tell them apart. This one
    // stays within 0 to 63 and must come out scaled; the other goes up to 255 and must come out
    // unchanged.
    sixBit[i] = static_cast<std::uint8_t>(i * 5 % 64);
    eightBit[i] = static_cast<std::uint8_t>(i * 5 % 256);
  }
  Bytes sixBitAsEight = sixBit;
  // Scales 0..63 to 0..255, rounding to the nearest: 63 gives 16096 / 63 = 255, and 32 gives 8191
  // / 63 = 130, where plain division would give 129. The product is computed as int, so it does
  // not overflow the byte.
  for (auto& v : sixBitAsEight) v = static_cast<std::uint8_t>((v * 255 + 31) / 63);
  folder.write("SIX.PAL", sixBit);
  folder.write("EIGHT.PAL", eightBit);
  ASSERT_EQ(
      runBundle(folder.path(), {"export", "BOARDS.DAT", "0", "--palette", "EIGHT.PAL"}).exitStatus,
      0);
  // Without -o the image was written as 000.png in the working folder. It carries the palette of
  // EIGHT.PAL, so the table expects the same colours from both.
  fs::rename(folder / "000.png", folder / "PALETTE.png");  // an indexed PNG of that palette
  const struct {
    std::string file;
    Bytes palette;
  } cases[] = {{"SIX.PAL", sixBitAsEight}, {"EIGHT.PAL", eightBit}, {"PALETTE.png", eightBit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult exported =
        runBundle(folder.path(), {"export", "BOARDS.DAT", "5", "--palette", c.file, "-o", "X"});
    EXPECT_EQ(exported.exitStatus, 0) << exported.errors;
    EXPECT_EQ(readIndexedPng(folder.read(path("X", "005.png"))).palette, c.palette);
    const RunResult previewed =
        runBundle(folder.path(), {"preview", "BOARDS.DAT", "--palette", c.file, "-o", "SHEET.png"});
    EXPECT_EQ(previewed.exitStatus, 0) << previewed.errors;
    EXPECT_EQ(readIndexedPng(folder.read("SHEET.png")).palette, c.palette);
    // Export refuses to replace a file without --force, so the next round would fail on 005.png.
    // Removing the sheet as well makes sure that each round reads what it wrote itself.
    fs::remove_all(folder / "X");
    fs::remove(folder / "SHEET.png");
  }
}

TEST(ExportEndToEnd, RangesChooseEntriesByNumber) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder;
  sampleAndDebundle(folder);
  // Both ends of a range are included: 3-5 is images 3, 4 and 5.
  const RunResult images = runBundle(folder.path(), {"export", "BOARDS.BND", "3-5", "-o", "R"});
  EXPECT_EQ(images.output, "exported 3 images of BOARDS.BND into R\n");
  // An image of the archive exports as the same image of its .DAT file.
  ASSERT_EQ(runBundle(folder.path(), {"export", "BOARDS.DAT", "4"}).exitStatus, 0);
  EXPECT_EQ(folder.read(path("R", "004.png")), folder.read("004.png"));
  // Entries count from 0, so 1 is the second song, CAVE. The summary has to switch to the
  // singular.
  const RunResult song = runBundle(folder.path(), {"export", "SONGS.BND", "1", "-o", "S"});
  EXPECT_EQ(song.output, "exported 1 song of SONGS.BND into S\n");
  EXPECT_EQ(filesIn(folder / "S"),
            (std::map<std::string, Bytes>{{"CAVE.TUN", folder.read("CAVE.TUN")}}));
  // With a range the story comes as numbered text files, one a record, and not as STORY.DAT.
  // Record 0 must be the beginning of that file.
  const RunResult records = runBundle(folder.path(), {"export", "STORY.BND", "0-1", "-o", "T"});
  EXPECT_EQ(records.output, "exported 2 records of STORY.BND into T\n");
  const Bytes story = folder.read("STORY.DAT");
  const Bytes first = folder.read(path("T", "000.txt"));
  EXPECT_TRUE(std::equal(first.begin(), first.end(), story.begin()));
  EXPECT_EQ(filesIn(folder / "R").size(), 3u);
  EXPECT_EQ(filesIn(folder / "T").size(), 2u);
}

TEST(ExportEndToEnd, RefusalsWriteNothing) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder;
  ASSERT_EQ(runBundle(folder.path(), {"sample"}).exitStatus, 0);
  fs::create_directory(folder / "S");
  Bytes stopping = sampleArchive(ArchiveKind::Boards).bytes;
  // Entry 2 of the 16-bit numbers at the start of the archive, which is bytes 4 and 5. The changed
  // archive goes into a folder of its own, leaving the good BOARDS.BND for the other cases.
  encodeInt16(&stopping[2 * 2], -1);  // block 2's code stream cannot be made
  folder.write(path("S", "BOARDS.BND"), stopping);
  // Just the six bytes of the signature, which is why the message says that the file ends after 6
  // bytes.
  folder.write("P.GIF", textBytes("GIF89a"));
  fs::create_directory(folder / "R");
  folder.write(path("R", "004.png"), textBytes("mine"));
  folder.write("HUGE.PAL", {});
  // The length is more than a signed 32-bit number holds, so the message also shows that it is not
  // cut short on the way.
  fs::resize_file(folder / "HUGE.PAL", 3'000'000'000);  // sparse: the zeros take no disk
  const std::vector<std::string> before = folder.names();
  // A number that the archive lacks gives status 1, but 448 gives 2 even for boards: no kind goes
  // beyond 447, so it is refused as a wrong argument and the message does not speak of 0 to 59.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string errors;
  } cases[] = {
      {{"export", "BOARDS.BND", "60-70", "-o", "X"},
       1,
       "bundle: BOARDS.BND: holds images 0 to 59; there is no 60-70\n"},
      {{"export", "SONGS.BND", "4", "-o", "X"},
       1,
       "bundle: SONGS.BND: holds songs 0 to 3; there is no 4\n"},
      {{"export", "BOARDS.BND", "448"},
       2,
       "bundle: N or A-B takes a number from 0 to 447\nTry 'bundle --help'.\n"},
      {{"export", "BOARDS.BND", "1-"},
       2,
       "bundle: N or A-B takes a number from 0 to 447\nTry 'bundle --help'.\n"},
      {{"export"}, 2, "bundle: usage: bundle export FILE [N | A-B]\nTry 'bundle --help'.\n"},
      {{"export", "BOARDS.BND", "3-5", "-o", "R"},
       1,
       "bundle: " + path("R", "004.png") + ": exists; give --force to replace it\n"},
      {{"export", path("S", "BOARDS.BND"), "-o", "X"},
       1,
       "bundle: " + path("S", "BOARDS.BND") +
           ": debundle stops: Illegal function call in module DEBUNDL  at address PPPP:PPPP\n"},
      {{"export", "SONGS.BND", "--palette", "P.GIF", "-o", "X"},
       1,
       "bundle: P.GIF: is not a GIF that giflib reads: it ends early, after 6 bytes (giflib: No "
       "screen descriptor detected)\n"},
      {{"export", "BOARDS.BND", "--palette", "HUGE.PAL", "-o", "X"},
       1,
       "bundle: HUGE.PAL: is 3,000,000,000 bytes long; a palette file holds at most "
       "16,777,216\n"},
      {{"export", "BOARDS.BND", "--palette", "WALLS.BND", "-o", "X"},
       1,
       "bundle: WALLS.BND: is 366,169 bytes long; a palette is 768 bytes of RGB\n"},
      {{"export", "SONGS.BND", "--palette", "P.GIF.NOT", "-o", "X"},
       1,
       "bundle: P.GIF.NOT: no such file\n"},
      {{"export", "STORY.BND", "--columns", "3"},
       2,
       "bundle: export takes no option --columns; it takes -o DIR, --force, --palette FILE\n"
       "Try 'bundle --help'.\n"},
  };
  for (const auto& c : cases) {
    // The case with nothing but the word export has no second argument to show.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "");
    const RunResult result = runBundle(folder.path(), c.args);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.output, "");
    // The place of a failure in debundle's report is masked as PPPP:PPPP, since the table cannot
    // state its real value.
    EXPECT_EQ(withoutPlaces(result.errors), c.errors);
  }
  EXPECT_EQ(folder.names(), before);
  EXPECT_EQ(folder.read(path("R", "004.png")), textBytes("mine"));
  // Only 004.png was in the way of 3-5, yet 003.png and 005.png are not there either: the refusal
  // comes before the first image is written.
  EXPECT_EQ(filesIn(folder / "R").size(), 1u);
  // With --force, the file there is replaced.
  const RunResult forced =
      runBundle(folder.path(), {"export", "BOARDS.BND", "3-5", "-o", "R", "--force"});
  EXPECT_EQ(forced.exitStatus, 0) << forced.errors;
  EXPECT_EQ(filesIn(folder / "R").size(), 3u);
  EXPECT_NE(folder.read(path("R", "004.png")), textBytes("mine"));
}

TEST(ExportEndToEnd, ALinkAtAnOutputNameIsReplacedNotWrittenThrough) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder, outside;
  outside.write("mine", textBytes("kept"));
  folder.write("BOARDS.DAT", Bytes(245760, 9));
  fs::create_directory(folder / "R");
  std::error_code error;
  // The form with an error code does not throw, so a system that allows no links skips the test
  // instead of failing it.
  fs::create_symlink(outside / "mine", folder / "R" / "004.png", error);
  if (error) GTEST_SKIP() << "no link here: " << error.message();
  // The link counts as an existing file, so without --force it is refused like any other.
  const RunResult kept = runBundle(folder.path(), {"export", "BOARDS.DAT", "4", "-o", "R"});
  EXPECT_EQ(kept.exitStatus, 1);
  EXPECT_EQ(kept.errors,
            "bundle: " + path("R", "004.png") + ": exists; give --force to replace it\n");
  const RunResult forced =
      runBundle(folder.path(), {"export", "BOARDS.DAT", "4", "-o", "R", "--force"});
  EXPECT_EQ(forced.exitStatus, 0) << forced.errors;
  // symlink_status looks at the entry itself. fs::status would follow a link and find a regular
  // file even if the link were still there.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "R" / "004.png")));
  EXPECT_EQ(readIndexedPng(folder.read(path("R", "004.png"))).pixels, Bytes(4096, 9));
  // Had the image been written through the link, these bytes would be gone.
  EXPECT_EQ(outside.read("mine"), textBytes("kept"));
}

TEST(ExportEndToEnd, PreviewDrawsNumbersAndTakesOneImage) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder;
  folder.write("BOARDS.DAT", Bytes(245760, 9));
  const RunResult result =
      runBundle(folder.path(), {"preview", "BOARDS.DAT", "--only", "7", "--numbers"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  // Without -o the sheet is named after its input, BOARDS.DAT giving BOARDS.png. With --only it is
  // the size of one image, 64 x 64.
  const IndexedImage sheet = readIndexedPng(folder.read("BOARDS.png"));
  EXPECT_EQ(sheet.width, 64);
  EXPECT_EQ(sheet.height, 64);
  // Pixels lie row by row. The whole image has index 9, so any other value must come from the
  // label.
  const auto at = [&](int x, int y) { return sheet.pixels[static_cast<std::size_t>(y * 64 + x)]; };
  EXPECT_EQ(at(0, 0), 0);    // the label's background: the darkest grey
  EXPECT_EQ(at(1, 1), 255);  // the 7's top: the lightest
  EXPECT_EQ(at(5, 0), 9);    // the image
}

}  // namespace
}  // namespace debundle
