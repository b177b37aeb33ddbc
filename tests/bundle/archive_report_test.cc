/*
 * Checks inspectArchive, which returns an archive's entries as tab-separated lines and,
 * separately, the problems that unpacking it would meet. The intact samples must give entries and
 * no problems; damaged archives, built by hand, must give exactly the expected problem lines in
 * order. The lookups that turn a word or a file name into an archive kind are tested first, since
 * the sample test relies on one of them.
 */
#include "bundle/archive_report.h"

#include <gtest/gtest.h>

#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

using Lines = std::vector<std::string>;

// Words must match in case, file names need not. Either kind of slash ends the directory part, and
// an unpacked .dat name is no archive.
TEST(ArchiveReport, KindsFromWordsAndFileNames) {
  EXPECT_EQ(kindOfWord("songs"), ArchiveKind::Songs);
  EXPECT_EQ(kindOfWord("SONGS"), std::nullopt);
  EXPECT_EQ(kindOfFile("some/dir/walls.bnd"), ArchiveKind::Walls);
  EXPECT_EQ(kindOfFile("C:\\GAME\\TANVO.BND"), ArchiveKind::Tanvo);
  EXPECT_EQ(kindOfFile("walls.dat"), std::nullopt);
}

TEST(ArchiveReport, TheSampleArchivesUnpackCleanly) {
  for (const InputFile& archive : sampleArchives()) {
    const ArchiveReport report = inspectArchive(*kindOfFile(archive.name), archive.bytes);
    EXPECT_EQ(report.problems, Lines{}) << archive.name;
    EXPECT_FALSE(report.entries.empty()) << archive.name;
  }
}

TEST(ArchiveReport, EntriesOnePerLine) {
  // A song's length is the gap to the next offset, or to the archive's end for the last: 29 - 26 =
  // 3, and 33 - 29 = 4 with seven bytes of data from 26.
  const ArchiveReport songs =
      inspectArchive(ArchiveKind::Songs, songArchive(2, {{"intro", 26}, {"Boss", 29}}, "abcdefg"));
  EXPECT_EQ(songs.entries, (Lines{"0\tintro\t26\t3", "1\tBoss\t29\t4"}));
  const std::vector<EncodedBlock> runs(60, encodeBlock(runImage(1)));
  const ArchiveReport boards = inspectArchive(ArchiveKind::Boards, wallBoardArchive({}, runs));
  ASSERT_EQ(boards.entries.size(), 60u);
  const EncodedBlock first = encodeBlock(runImage(1));
  // Block 0 starts at 120, after 60 two-byte lengths. Its size counts the two bytes of its last
  // entry as well as the stream.
  EXPECT_EQ(boards.entries[0], "0\t120\t" + std::to_string(2 + first.stream.size()) + "\t" +
                                   std::to_string(first.lastEntry) + "\t" +
                                   std::to_string(first.stream.size()));
}

struct ProblemCase {
  const char* what;
  ArchiveKind kind;
  Bytes archive;
  Lines problems;
};

TEST(ArchiveReport, Problems) {
  Bytes boards = wallBoardArchive({}, std::vector<EncodedBlock>(60, encodeBlock(runImage(1))));
  encodeInt16(&boards[120], 0);  // block 0's W: one code
  encodeInt16(&boards[2], -3);   // block 1's length
  // Two six-byte directory entries after the count make 2 + 2 * 6 = 14 bytes, so the archive ends
  // where sound 0 should begin.
  Bytes sounds;
  appendInt16(sounds, 2);
  appendInt32(sounds, 14);
  appendInt16(sounds, 10);  // 10 bytes at 14, in an archive of 14
  appendInt32(sounds, -1);
  appendInt16(sounds, 0);
  // Lengths taken from falling offsets turn negative: song 0 gives 20 - 26 = -6, and story record
  // 0 gives 256 - 300 = -44. Later entries are still reported after such a stop, and one entry can
  // have two problems, as "con" does. Of the pictures only 3.GIF reaches past 20,000 bytes.
  const ProblemCase cases[] = {
      {"boards",
       ArchiveKind::Boards,
       boards,
       {"block 0: decodes to a byte count of 1, not 4,096",
        "block 1: a code stream of -3 bytes; debundle stops here (Illegal function call)"}},
      {"sounds",
       ArchiveKind::Sounds,
       sounds,
       {"sound 0 runs past the archive's end (to byte 24 of 14); the missing bytes unpack as "
        "zeros",
        "sound 1: starts at -1, not a valid position; debundle stops here (Bad record number)"}},
      {"too many sounds",
       ArchiveKind::Sounds,
       {52, 0},
       {"a count of 52 sounds; debundle takes at most 51 (Subscript out of range)"}},
      {"songs",
       ArchiveKind::Songs,
       songArchive(2, {{"con", 26}, {"a.b", 20}}, ""),
       {"song 0 (\"con\"): debundle refuses the name (Bad file name)",
        "song 0 (\"con\"): a length of -6 bytes; debundle stops here (Illegal function call)",
        "song 1 (\"a.b\"): debundle refuses the name (Bad file name)"}},
      {"story",
       ArchiveKind::Story,
       storyArchive({300, 256, 32767}, {}),
       {"record 0: a length of -44 bytes; debundle stops here (Illegal function call)",
        "record 1 runs past the archive's end (to byte 32,767 of 256); the missing bytes "
        "unpack as zeros",
        "record 2: a length of -32,511 bytes; debundle stops here (Illegal function call)"}},
      {"pictures",
       ArchiveKind::Tanvo,
       Bytes(20000),
       {"picture 3.GIF runs past the archive's end (to byte 106,940 of 20,000); the missing "
        "bytes unpack as zeros"}},
  };
  for (const ProblemCase& c : cases) {
    EXPECT_EQ(inspectArchive(c.kind, c.archive).problems, c.problems) << c.what;
  }
}

}  // namespace
}  // namespace debundle
