/*
 * Runs whole archives through unpackInMemory and checks the outcome: the files written, the
 * failure that stopped the run, and the warnings. The unpacked helper keeps the Unpacking handed
 * to the callback, and the tests then compare its fields in order. Sample archives must give back
 * their full bytes, while the damaged picture and the hostile archives are compared by file name
 * and size through sizesOf. What hostile archives should give sits in a table keyed by each
 * archive's description, with the addresses in failure texts masked.
 */
#include "bundle/unpacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "bundle/sample_set.h"
#include "convert/sound_extractor.h"
#include "support/failure_matchers.h"
#include "support/hostile_archives.h"

namespace debundle {
namespace {

using namespace debundle::testing;

using Lines = std::vector<std::string>;
using Sizes = std::vector<std::pair<std::string, std::size_t>>;

Sizes sizesOf(const std::vector<WrittenFile>& files) {
  Sizes sizes;
  for (const WrittenFile& file : files) sizes.emplace_back(file.name, file.bytes.size());
  return sizes;
}

// What unpackInMemory reports, kept.
Unpacking unpacked(ArchiveKind kind, const Bytes& archive) {
  Unpacking unpacking;
  // The callback copies the report into the local, so the tests can go on reading it after
  // unpackInMemory has returned.
  unpackInMemory(kind, archive, [&](const Unpacking& reported) {
    unpacking = reported;
    return 0;
  });
  return unpacking;
}

// Builds the whole failure text that an error message leads to. Comparison is exact, so the two
// spaces after DEBUNDL count, and PPPP:PPPP stands where withoutPlaces masks the address.
std::string stopsWith(std::string_view message) {
  return std::string(message) + " in module DEBUNDL  at address PPPP:PPPP";
}

// Each sample archive unpacks cleanly into its sample files, byte for byte;
// the pictures come out padded with zeros to their fixed sizes.
TEST(Unpacking, TheSampleArchivesUnpackCleanlyIntoTheirFiles) {
  for (const KnownArchive& known : kArchives) {
    const Unpacking unpacking = unpacked(known.kind, sampleArchive(known.kind).bytes);
    EXPECT_TRUE(unpacking.clean()) << known.word << ": " << unpacking.failure.value_or("")
                                   << (unpacking.warnings.empty() ? "" : unpacking.warnings[0]);
    const std::vector<InputFile> expected = samplePlainFiles(known.kind);
    // This has to be an ASSERT: the loop below indexes unpacking.files by the positions of
    // expected, and would run past its end if files were lacking.
    ASSERT_EQ(unpacking.files.size(), expected.size()) << known.word;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(unpacking.files[i].name, expected[i].name) << known.word;
      Bytes padded = expected[i].bytes;
      // The maximum lets the expected bytes grow but never shrink. If 100 bytes are expected and
      // 120 come out, 20 zeros are added; if only 90 come out, the 100 stay and the comparison
      // fails.
      padded.resize(std::max(padded.size(), unpacking.files[i].bytes.size()), 0);
      EXPECT_EQ(unpacking.files[i].bytes, padded) << expected[i].name;
    }
  }
}

struct Expected {
  // In the order written, including files finished or only opened before a failure stopped the
  // run.
  Sizes files;
  std::optional<std::string> failure;  // places as PPPP:PPPP
  Lines warnings;
};

// The sample pictures with picture 2's image data cut off after 3,000
// bytes, zeros after: debundle writes it whole, and giflib stops in it.
TEST(Unpacking, WarnsOfAPictureThatGiflibCannotDecode) {
  Bytes archive = sampleArchive(ArchiveKind::Tanvo).bytes;
  // Picture 2 starts at 7649, right after picture 1, and is 8258 bytes long, so bytes 10649 to
  // 15906 become zeros. Picture 3 starts at 15907 and stays whole, which is why a single warning
  // is expected.
  std::fill(archive.begin() + 7649 + 3000, archive.begin() + 7649 + 8258, 0);
  const Unpacking unpacking = unpacked(ArchiveKind::Tanvo, archive);
  // A picture that does not decode is only a warning; the run itself still reaches its end.
  EXPECT_EQ(unpacking.failure, std::nullopt);
  EXPECT_EQ(sizesOf(unpacking.files), (Sizes{{"1.GIF", 7649}, {"2.GIF", 8258}, {"3.GIF", 91033}}));
  EXPECT_EQ(unpacking.warnings,
            (Lines{"2.GIF does not decode as a GIF: Image is defective, decoding aborted"}));
}

TEST(Unpacking, WhatDebundleDoesWithHostileArchives) {
  Sizes header33;  // every sound named, each a header alone
  for (const std::string_view name : kSoundNames) header33.emplace_back(soundFileName(name), 44);
  // Taken from the sample itself, so the expected warning follows its size.
  const std::string boardsSize = withThousands(static_cast<std::int64_t>(runBoards().size()));
  // The numbers in a row hang together. A BOARDS.DAT of 245760 bytes is 60 blocks of 4,096, so
  // block 0 has its own warning and "59 more" covers the rest. The three pictures take 106,940
  // bytes, so an archive of 20,000 is read 86,940 past its end.
  const std::map<std::string, Expected> expected{
      {"a first song named con", {{}, stopsWith("Bad file name"), {}}},
      {"a song name with a dot", {{}, stopsWith("Bad file name"), {}}},
      {"a song directory cut short",
       {{{"A.TUN", 0}},
        stopsWith("Illegal function call"),
        {"reads 24 bytes past the archive's end (it holds 14); they unpack as zeros"}}},
      {"two songs of one file",
       {{{"INTRO.TUN", 4}},
        std::nullopt,
        {"writes INTRO.TUN 2 times (names that differ only in case are one file); the last "
         "writing replaces the others"}}},
      {"too many songs", {{}, stopsWith("Subscript out of range"), {}}},
      {"boards read past the end",
       {{{"BOARDS.DAT", 245760}},
        std::nullopt,
        {"reads 2 bytes past the archive's end (it holds " + boardsSize +
         "); they unpack as zeros"}}},
      {"a board of one code",
       {{{"BOARDS.DAT", 245760}},
        std::nullopt,
        {"block 0 decodes to 1 byte, not 4,096; the rest of its image is left from the block "
         "before"}}},
      {"a boards length table cut short",
       {{{"BOARDS.DAT", 245760}},
        std::nullopt,
        {"reads 190 bytes past the archive's end (it holds 50); they unpack as zeros",
         "block 0 decodes to 1 byte, not 4,096; the rest of its image is left from the block "
         "before",
         "59 more blocks decode to other than 4,096 bytes"}}},
      {"walls of a header alone",
       {{{"WALLS.DAT", 1836032}},
        std::nullopt,
        {"reads 1,792 bytes past the archive's end (it holds 448); they unpack as zeros",
         "block 0 decodes to 1 byte, not 4,096; the rest of its image is left from the block "
         "before",
         "447 more blocks decode to other than 4,096 bytes"}}},
      {"bytes after the last sound",
       {{{"BATDIE.WAV", 46}},
        std::nullopt,
        {"the last 4 bytes (from byte 10) belong to no entry; they are not unpacked"}}},
      {"a sound at offset -1", {{}, stopsWith("Bad record number"), {}}},
      {"more sounds than names",
       {header33,
        stopsWith("Out of DATA"),
        {"reads 204 bytes past the archive's end (it holds 2); they unpack as zeros"}}},
      {"pictures cut short",
       {{{"1.GIF", 7649}, {"2.GIF", 8258}, {"3.GIF", 91033}},
        std::nullopt,
        {"reads 86,940 bytes past the archive's end (it holds 20,000); they unpack as zeros",
         "1.GIF does not decode as a GIF: its logical screen of 28784 x 28784 pixels is larger "
         "than 16,777,216 pixels",
         "2.GIF does not decode as a GIF: its logical screen of 28784 x 28784 pixels is larger "
         "than 16,777,216 pixels",
         "3.GIF does not decode as a GIF: its logical screen of 28784 x 28784 pixels is larger "
         "than 16,777,216 pixels"}}},
      {"a story record of negative length",
       {{{"STORY.DAT", 0}}, stopsWith("Illegal function call"), {}}},
      {"a story record at a negative offset",
       {{{"STORY.DAT", 0}}, stopsWith("Bad record number"), {}}},
  };
  std::set<std::string> named;
  for (const HostileArchive& archive : hostileArchives()) {
    named.insert(archive.what);
    const auto found = expected.find(archive.what);
    if (found == expected.end()) continue;  // the cut samples: compared with debundle only
    const Unpacking unpacking = unpacked(archive.kind, archive.bytes);
    EXPECT_EQ(sizesOf(unpacking.files), found->second.files) << archive.what;
    // Addresses are masked only when there is a failure; a run that reached its end stays nullopt
    // and must match a nullopt in the table.
    EXPECT_EQ(unpacking.failure ? std::optional(withoutPlaces(*unpacking.failure)) : std::nullopt,
              found->second.failure)
        << archive.what;
    EXPECT_EQ(unpacking.warnings, found->second.warnings) << archive.what;
    // Holds for rows without a failure too: two songs of one file give only a warning, and that
    // alone must make clean() false.
    EXPECT_FALSE(unpacking.clean()) << archive.what;
  }
  // The loop above skips archives that have no row, so a row whose key matches no archive would go
  // untested unnoticed. This check makes such a row fail.
  for (const auto& entry : expected) EXPECT_TRUE(named.contains(entry.first)) << entry.first;
}

}  // namespace
}  // namespace debundle
