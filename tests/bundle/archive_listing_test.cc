#include "bundle/archive_listing.h"

#include <gtest/gtest.h>

#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

using Lines = std::vector<std::string>;

TEST(ArchiveListing, KindsFromWordsAndFileNames) {
  EXPECT_EQ(kindOfWord("songs"), ArchiveKind::Songs);
  EXPECT_EQ(kindOfWord("SONGS"), std::nullopt);
  EXPECT_EQ(kindOfFile("some/dir/walls.bnd"), ArchiveKind::Walls);
  EXPECT_EQ(kindOfFile("C:\\GAME\\TANVO.BND"), ArchiveKind::Tanvo);
  EXPECT_EQ(kindOfFile("walls.dat"), std::nullopt);
}

TEST(ArchiveListing, EverySampleArchiveHasEntries) {
  for (const InputFile& archive : sampleArchives()) {
    EXPECT_FALSE(listEntries(*kindOfFile(archive.name), archive.bytes).empty()) << archive.name;
  }
}

TEST(ArchiveListing, EntriesOnePerLine) {
  EXPECT_EQ(
      listEntries(ArchiveKind::Songs, songArchive(2, {{"intro", 26}, {"Boss", 29}}, "abcdefg")),
      (Lines{"0\tintro\t26\t3", "1\tBoss\t29\t4"}));
  // Offsets that cross 2^31: the length wraps in 32 bits, as debundle takes it.
  EXPECT_EQ(
      listEntries(ArchiveKind::Songs, songArchive(2, {{"a", 0x7FFFFFF0}, {"b", -0x7FFFFFF0}}, "")),
      (Lines{"0\ta\t2147483632\t32", "1\tb\t-2147483632\t2147483658"}));
  const std::vector<EncodedBlock> runs(60, encodeBlock(runImage(1)));
  const Lines boards = listEntries(ArchiveKind::Boards, wallBoardArchive({}, runs));
  ASSERT_EQ(boards.size(), 60u);
  const EncodedBlock first = encodeBlock(runImage(1));
  EXPECT_EQ(boards[0], "0\t120\t" + std::to_string(2 + first.stream.size()) + "\t" +
                           std::to_string(first.lastEntry) + "\t" +
                           std::to_string(first.stream.size()));
}

// Each picture with its size in pixels, as giflib reads what debundle
// writes (whatever the archive holds in the signature's place); none for
// one that giflib cannot read.
TEST(ArchiveListing, PicturesWithTheirSizeInPixels) {
  Bytes tanvo = sampleArchive(ArchiveKind::Tanvo).bytes;
  std::fill_n(tanvo.begin(), 6, 0);  // 1.GIF: debundle writes GIF87a there
  tanvo[7649 + 13 + 3 * 256] = 0;    // 2.GIF: no record after its colour table
  EXPECT_EQ(listEntries(ArchiveKind::Tanvo, tanvo),
            (Lines{"0\t1.GIF\t0\t7649\t64x64", "1\t2.GIF\t7649\t8258",
                   "2\t3.GIF\t15907\t91033\t256x256"}));
}

// A walls or boards listing ends at a block whose code stream no buffer
// holds; a directory whose count does not fit lists nothing.
TEST(ArchiveListing, EndsWhereTheLayoutDoes) {
  Bytes boards = wallBoardArchive({}, std::vector<EncodedBlock>(60, encodeBlock(runImage(1))));
  encodeInt16(&boards[2], -3);  // block 1's length
  EXPECT_EQ(listEntries(ArchiveKind::Boards, boards).size(), 2u);
  EXPECT_EQ(listEntries(ArchiveKind::Songs, {66, 0}), Lines{});
  EXPECT_EQ(listEntries(ArchiveKind::Sounds, {0, 0x80}), Lines{});
}

}  // namespace
}  // namespace debundle
