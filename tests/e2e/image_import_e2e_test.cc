// Wall and board images in from PNG files with the real executables in
// temporary folders: a folder of exported images packs back to the very
// .DAT files it came from, an RGB image to the very indices, replace takes a
// PNG, and a PNG that cannot be taken writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "bundle/archive_entries.h"
#include "bundle/image_files.h"
#include "bundle/image_import.h"
#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "convert/wall_board_format.h"
#include "support/archive_bytes.h"
#include "support/palette_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

namespace fs = std::filesystem;
using namespace debundle::testing;

using ImagePng = Bytes (*)(std::span<const std::uint8_t>, const Bytes&);

// The images of a .DAT file written into `folder` as bundle export writes
// them: header.bin for walls, then NNN.png.
void exportImages(const TempDir& root, const std::string& folder, const Bytes& dat,
                  const WallBoardVariant& variant, ImagePng png, const Bytes& palette) {
  fs::create_directories(root / folder);
  const std::span<const std::uint8_t> all(dat);
  if (variant.outputHeader > 0) {
    const auto header = all.first(static_cast<std::size_t>(variant.outputHeader));
    root.write(folder + "/" + std::string(kImagesHeaderName), Bytes(header.begin(), header.end()));
  }
  for (int j = 0; j < variant.blockCount; ++j) {
    const auto image =
        all.subspan(static_cast<std::size_t>(variant.outputHeader + j * kImageSize), kImageSize);
    root.write(folder + "/" + imageFileName(j), png(image, palette));
  }
}

// Windows' separators as "/".
std::string slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The sample walls and boards, unpacked, exported as indexed PNG and
// packed again: by bundle pack from WALLS and BOARDS folders, and by bundle
// walls and boards from the folders themselves; every archive unpacks to
// the very .DAT files, and equals the one packed from them.
TEST(ImageImportEndToEnd, ExportedImagesPackBackToTheSameDatFiles) {
  TempDir folder;
  ASSERT_EQ(runBundle(folder.path(), {"sample", "G"}).exitStatus, 0);
  ASSERT_EQ(runBundle(folder.path(), {"unpack", "G", "-o", "U"}).exitStatus, 0);
  const Bytes walls = folder.read("U/WALLS.DAT");
  const Bytes boards = folder.read("U/BOARDS.DAT");
  exportImages(folder, "P/WALLS", walls, kWalls, indexedPng, greyPalette());
  exportImages(folder, "P/boards", boards, kBoards, indexedPng, distinctColours(448));

  const RunResult packed = runBundle(folder.path(), {"pack", "P", "-o", "O"});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  EXPECT_EQ(packed.errors, "");  // indexed: nothing converted
  EXPECT_EQ(slashed(packed.output),
            "O/WALLS.BND: " + withThousands(std::ssize(folder.read("O/WALLS.BND"))) +
                " bytes\nO/BOARDS.BND: " + withThousands(std::ssize(folder.read("O/BOARDS.BND"))) +
                " bytes\npacked 2 archives into O\n");
  ASSERT_EQ(runBundle(folder.path(), {"unpack", "O", "-o", "U2"}).exitStatus, 0);
  EXPECT_EQ(folder.read("U2/WALLS.DAT"), walls);
  EXPECT_EQ(folder.read("U2/BOARDS.DAT"), boards);

  for (const auto& [command, images, dat] :
       {std::tuple{"walls", "P/WALLS", "U/WALLS.DAT"}, {"boards", "P/boards", "U/BOARDS.DAT"}}) {
    const RunResult fromFolder = runBundle(folder.path(), {command, images, "-o", "F.BND"});
    EXPECT_EQ(fromFolder.exitStatus, 0) << fromFolder.errors;
    const RunResult fromDat = runBundle(folder.path(), {command, dat, "-o", "D.BND"});
    EXPECT_EQ(fromDat.exitStatus, 0) << fromDat.errors;
    EXPECT_EQ(folder.read("F.BND"), folder.read("D.BND")) << command;
    fs::remove(folder / "F.BND");
    fs::remove(folder / "D.BND");
  }
}

// RGB PNGs drawn in a palette's colours match back to the very indices,
// each conversion said on standard error.
TEST(ImageImportEndToEnd, RgbImagesMatchBackToTheirIndices) {
  TempDir folder;
  const Bytes palette = distinctColours(448);
  folder.write("colours.pal", palette);
  const Bytes boards = samplePlainFiles(ArchiveKind::Boards).front().bytes;
  exportImages(folder, "P", boards, kBoards, rgbPng, palette);
  const RunResult packed =
      runBundle(folder.path(), {"boards", "P", "--palette", "colours.pal", "-o", "B.BND"});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  std::string notes;
  for (int j = 0; j < kBoards.blockCount; ++j) {
    notes += "bundle: P/" + imageFileName(j) + ": 8-bit RGB, matched to the palette\n";
  }
  EXPECT_EQ(slashed(packed.errors), notes);
  folder.write("BOARDS.BND", folder.read("B.BND"));
  ASSERT_EQ(runRedirected(folder.path(), {"boards"}).exitStatus, 0);
  EXPECT_EQ(folder.read("BOARDS.DAT"), boards);
}

// replace takes a PNG for an image, in an archive or in a .DAT file.
TEST(ImageImportEndToEnd, ReplaceTakesAPng) {
  const Bytes image = stripedImage(3);
  const struct {
    std::string target;
    Bytes png;
    std::string notes;
  } cases[] = {
      {"WALLS.BND", rgbPng(image, greyPalette()),
       "bundle: tile.png: 8-bit RGB, matched to the palette\n"},
      {"BOARDS.DAT", indexedPng(image, distinctColours(448)), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TempDir folder;
    const KnownFile known = knownFile(c.target);
    const Bytes original = known.unpacked ? samplePlainFiles(known.kind).front().bytes
                                          : sampleArchive(known.kind).bytes;
    folder.write(c.target, original);
    folder.write("tile.png", c.png);
    const RunResult result = runBundle(folder.path(), {"replace", c.target, "7=tile.png"});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, c.notes);
    Bytes expected = known.unpacked ? original : samplePlainFiles(known.kind).front().bytes;
    const std::int64_t at = wallBoardVariant(known.kind).outputHeader + 7 * kImageSize;
    std::copy(image.begin(), image.end(), expected.begin() + at);
    if (!known.unpacked) {
      ASSERT_EQ(
          runRedirected(folder.path(), {std::string(knownArchive(known.kind).word)}).exitStatus, 0);
    }
    EXPECT_EQ(folder.read(std::string(knownArchive(known.kind).outputs)), expected);
  }
}

// A PNG that cannot be taken is refused with why, and nothing is written.
TEST(ImageImportEndToEnd, APngThatCannotBeTakenWritesNothing) {
  TempDir folder;
  const Bytes walls = sampleArchive(ArchiveKind::Walls).bytes;
  folder.write("WALLS.BND", walls);
  const Bytes good = rgbPng(stripedImage(1), greyPalette());
  folder.write("cut.png", Bytes(good.begin(), good.begin() + good.size() / 2));
  folder.write("small.png", rgbPngFile(32, 48, Bytes(32 * 48 * 3, 7)));
  folder.write("noise.png", indexedPng(noiseImage(2), greyPalette()));
  const Bytes boards = samplePlainFiles(ArchiveKind::Boards).front().bytes;
  exportImages(folder, "P/BOARDS", boards, kBoards, indexedPng, greyPalette());
  fs::remove(folder / "P/BOARDS/012.png");
  exportImages(folder, "Q/WALLS", samplePlainFiles(ArchiveKind::Walls).front().bytes, kWalls,
               indexedPng, greyPalette());
  folder.write("Q/WALLS.DAT", Bytes(10));
  const auto before = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      names.push_back(slashed(fs::relative(entry.path(), folder.path()).string()));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> names = before();
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } cases[] = {
      {{"replace", "WALLS.BND", "7=cut.png"},
       "bundle: cut.png: cannot be read as a PNG: the file ends early\n"},
      {{"replace", "WALLS.BND", "7=small.png"},
       "bundle: small.png: is 32 x 48 pixels; an image is 64 x 64\n"},
      {{"replace", "WALLS.BND", "7=noise.png"},
       "bundle: noise.png: image 7 does not fit one block: its codes hold 3,948 of its 4,096 "
       "bytes; an image compresses when it has fewer distinct runs: longer runs of one colour, "
       "rows that repeat\n"},
      {{"pack", "P", "-o", "O"},
       "bundle: P/BOARDS/012.png: no such file; BOARDS.BND takes all 60 images, 000.png to "
       "059.png\n"},
      {{"boards", "P/BOARDS"},
       "bundle: P/BOARDS/012.png: no such file; BOARDS.BND takes all 60 images, 000.png to "
       "059.png\n"},
      {{"pack", "Q", "-o", "O"},
       "bundle: Q: holds both WALLS.DAT and the folder WALLS; WALLS.BND is packed from one of "
       "them\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = runBundle(folder.path(), c.args);
    EXPECT_EQ(result.exitStatus, 1) << c.args[0];
    EXPECT_EQ(slashed(result.errors), c.errors);
    EXPECT_EQ(result.output, "");
  }
  // The indices of a .DAT file take no palette: a usage error.
  const RunResult dat = runBundle(folder.path(), {"walls", "Q/WALLS.DAT", "--dither"});
  EXPECT_EQ(dat.exitStatus, 2);
  EXPECT_EQ(dat.errors,
            "bundle: --palette and --dither take a folder of PNG images\nTry 'bundle --help'.\n");
  EXPECT_EQ(before(), names);
  EXPECT_EQ(folder.read("WALLS.BND"), walls);
}

}  // namespace
}  // namespace debundle
