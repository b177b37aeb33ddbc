// diff's lines: what changed between two lists of entries, and between two
// files of one kind.
#include "bundle/archive_diff.h"

#include <gtest/gtest.h>

#include "bundle/entry_replacement.h"
#include "bundle/sample_set.h"
#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

TEST(ArchiveDiff, EntryDifferences) {
  const Entry intro{"INTRO.TUN", textBytes("a")};
  const Entry boss{"BOSS.TUN", textBytes("b")};
  const Entry cave{"CAVE.TUN", textBytes("c")};
  // Entries are paired by name first. Content decides the rest: "b" under a new name is a rename,
  // while INTRO.TUN and CAVE.TUN in the last case share neither name nor bytes, so they give a
  // removal and an addition. Order is reported only as a single line, when the same entries are
  // merely moved.
  const struct {
    std::vector<Entry> a, b;
    std::vector<std::string> lines;
  } cases[] = {
      {{intro, boss}, {intro, boss}, {}},
      {{}, {}, {}},
      {{intro, boss}, {intro, {"BOSS.TUN", textBytes("B")}}, {"BOSS.TUN changed"}},
      {{intro}, {intro, boss}, {"BOSS.TUN added"}},
      {{intro, boss}, {boss}, {"INTRO.TUN removed"}},
      {{intro, boss}, {intro, {"CHIEF.TUN", textBytes("b")}}, {"BOSS.TUN renamed to CHIEF.TUN"}},
      {{intro, boss, cave}, {cave, intro, boss}, {"the entries are in another order"}},
      {{intro, boss},
       {{"BOSS.TUN", textBytes("x")}, cave},
       {"INTRO.TUN removed", "BOSS.TUN changed", "CAVE.TUN added"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entryDifferences(c.a, c.b), c.lines) << c.lines.size();
  }
}

TEST(ArchiveDiff, FilesOfOneKind) {
  const InputFile walls = sampleArchive(ArchiveKind::Walls);
  // Image 300 becomes 4,096 zero bytes and image 7 a striped one; the other images stay as they
  // were, so exactly two lines are due.
  InputFile changed{
      "new/walls.bnd",
      replaceEntries(walls, knownFile(walls.name),
                     {{"7", {"I.RAW", stripedImage(2)}}, {"300", {"I.RAW", Bytes(4096)}}}, {})
          .bytes};
  EXPECT_EQ(fileDifferences(walls, walls), std::vector<std::string>{});
  EXPECT_EQ(
      fileDifferences(walls, changed),
      (std::vector<std::string>{"WALLS.BND: image 7 changed", "WALLS.BND: image 300 changed"}));
  // A name that does not tell the kind takes the other's.
  changed.name = "WALLS.NEW";
  EXPECT_EQ(
      fileDifferences(changed, walls),
      (std::vector<std::string>{"WALLS.BND: image 7 changed", "WALLS.BND: image 300 changed"}));
  // The refusal leads with the second file and measures it against the first.
  EXPECT_EQ(refusalOf([&] { fileDifferences(walls, sampleArchive(ArchiveKind::Boards)); }),
            "BOARDS.BND: is not of the kind of WALLS.BND");
  // The images file against the archive it came from.
  InputFile dat = samplePlainFiles(ArchiveKind::Walls)[0];
  // An unpacked file and a packed archive share no byte layout, so equality here means that the
  // images are compared after decoding.
  EXPECT_EQ(fileDifferences(walls, dat), std::vector<std::string>{});
  // Overwrites one byte, the first pixel of the last image, at 1,024 + 4,096 * 447 = 1,831,936; a
  // single pixel is enough to report the image.
  std::fill_n(dat.bytes.begin() + 1024 + 4096 * 447, 1, 0xEE);
  EXPECT_EQ(fileDifferences(dat, walls), std::vector<std::string>{"WALLS.DAT: image 447 changed"});
}

}  // namespace
}  // namespace debundle
