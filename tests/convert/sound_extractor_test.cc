/*
 * Checks the WAV header builder and the unpacking of SOUNDS.BND. An extraction test builds an
 * archive, gives it to the host of a ConversionRun, runs extractSounds, and then compares the
 * returned failure, the files or the printed text. The archive is a two-byte count, then entries
 * of a four-byte offset and a two-byte length, then the samples. What a run wrote before it failed
 * is compared too, so the order of checks, messages and writes is part of the expected result.
 */
#include "convert/sound_extractor.h"

#include <gtest/gtest.h>

#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

TEST(WaveHeader, PinsEveryByte) {
  const Bytes expected = {
      'R',  'I',  'F',  'F',  0x29, 0x00, 0x00, 0x00,  // 5 + 36
      'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',   //
      0x10, 0x00, 0x00, 0x00,                          // format chunk size
      0x01, 0x00, 0x01, 0x00,                          // PCM, one channel
      0x11, 0x2B, 0x00, 0x00, 0x11, 0x2B, 0x00, 0x00,  // 11025 Hz, 11025 bytes/s
      0x01, 0x00, 0x08, 0x00,                          // frame of 1 byte, 8 bits
      'd',  'a',  't',  'a',  0x05, 0x00, 0x00, 0x00,  // 5 sample bytes
  };
  const ByteBuffer header = waveHeader(5);
  EXPECT_EQ(Bytes(header.bytes().begin(), header.bytes().end()), expected);
  // The helper must agree with the real header byte for byte, because later tests build their
  // expected files from waveHeaderFields.
  EXPECT_EQ(waveHeaderFields(5), expected);
}

TEST(SoundExtractor, ExtractsEntriesInDirectoryOrderWhateverTheirOffsets) {
  ConversionRun run;
  // Directory of 3 entries ends at 20; the samples are "abcdefgh".
  run.host.addFile("SOUNDS.BND", soundArchive(3, {{24, 4}, {20, 5}, {22, 0}}, "abcdefgh"));
  EXPECT_EQ(run.run(extractSounds), std::nullopt);
  EXPECT_EQ(run.host.bytesOf("BATDIE.WAV"), waveOf("efgh"));
  EXPECT_EQ(run.host.bytesOf("BLOWUP.WAV"), waveOf("abcde"));  // shares bytes
  EXPECT_EQ(run.host.bytesOf("BOUNCE.WAV"), waveOf(""));       // 44 bytes, RIFF size 36
  EXPECT_EQ(run.host.output,
            "Generating BATDIE.WAV\r\nGenerating BLOWUP.WAV\r\nGenerating BOUNCE.WAV\r\n");
  EXPECT_EQ(run.host.openCount(), 0);
}

TEST(SoundExtractor, SamplesPastTheArchiveEndAreZeros) {
  ConversionRun run;
  // One entry ends the directory at 2 + 6 = 8, where "xyz" starts, so length 6 runs three bytes
  // past the end.
  run.host.addFile("SOUNDS.BND", soundArchive(1, {{8, 6}}, "xyz"));
  EXPECT_EQ(run.run(extractSounds), std::nullopt);
  EXPECT_EQ(run.host.bytesOf("BATDIE.WAV"), waveOf(Bytes{'x', 'y', 'z', 0, 0, 0}));
}

TEST(SoundExtractor, LongestSoundFillsItsFile) {
  ConversionRun run;
  // 32,767 is the largest length a signed 16-bit entry can hold; with the 44 header bytes the file
  // has 32,811.
  run.host.addFile("SOUNDS.BND", soundArchive(1, {{0, 32767}}));
  EXPECT_EQ(run.run(extractSounds), std::nullopt);
  const Bytes& file = run.host.bytesOf("BATDIE.WAV");
  ASSERT_EQ(file.size(), 32811u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 44), waveHeaderFields(32767));
  EXPECT_EQ(file[44], 0x01);  // the archive's own first bytes: the count 1
}

TEST(SoundExtractor, NamesFollowTheListAndRunOutAfter33) {
  ConversionRun run;
  // Offset 0 and length 1 make each sound the low byte of the count, 34 or 0x22. The 34th entry
  // finds no name and fails before its file is created.
  run.host.addFile("SOUNDS.BND", soundArchive(34, std::vector<SoundEntry>(34, {0, 1})));
  EXPECT_EQ(run.run(extractSounds), "Out of DATA");
  EXPECT_EQ(run.host.files.size(), 34u);  // the archive and 33 sounds
  EXPECT_TRUE(run.host.files.count("SHOOT2.WAV"));
  EXPECT_TRUE(run.host.files.count("UPDOWNDR.WAV"));
  EXPECT_EQ(run.host.bytesOf("BARK.WAV"), waveOf(Bytes{0x22}));
  EXPECT_TRUE(run.host.output.starts_with("Generating BATDIE.WAV\r\nGenerating BLOWUP.WAV\r\n"));
  EXPECT_TRUE(run.host.output.ends_with("Generating BARK.WAV\r\n"));
}

struct FailureCase {
  const char* name;
  Bytes archive;
  std::string failure;
  std::vector<std::string> files;  // besides SOUNDS.BND
  std::string output;
  Bytes firstFile;
};

TEST(SoundExtractor, RefusesWhatDoesNotFit) {
  // A bad count or offset fails before any message or file. A negative length fails only after the
  // message and the header, so a file of 44 bytes stays behind.
  const FailureCase cases[] = {
      {"count above the directory", soundArchive(52, {}), "Subscript out of range", {}, "", {}},
      {"count -32768", soundArchive(-32768, {}), "Subscript out of range", {}, "", {}},
      {"negative offset", soundArchive(1, {{-1, 4}}), "Bad record number", {}, "", {}},
      {"offset 2^31 - 1", soundArchive(1, {{2147483647, 4}}), "Bad record number", {}, "", {}},
      {"negative length",
       soundArchive(1, {{0, -4}}),
       "Illegal function call",
       {"BATDIE.WAV"},
       "Generating BATDIE.WAV\r\n",
       waveHeaderFields(-4)},
      {"length -1 fails at the second piece",
       soundArchive(1, {{0, -1}}),
       "Illegal function call",
       {"BATDIE.WAV"},
       "Generating BATDIE.WAV\r\n",
       waveHeaderFields(-1)},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionRun run;
    run.host.addFile("SOUNDS.BND", c.archive);
    EXPECT_EQ(run.run(extractSounds), c.failure);
    EXPECT_EQ(run.host.files.size(), 1 + c.files.size());
    for (const std::string& file : c.files) EXPECT_EQ(run.host.bytesOf(file), c.firstFile);
    EXPECT_EQ(run.host.output, c.output);
  }
}

TEST(SoundExtractor, ZeroOrNegativeCountExtractsNothing) {
  for (const std::int16_t count : {0, -1, -32767}) {
    ConversionRun run;
    // The directory holds a usable entry, so it is the count alone that makes the run extract
    // nothing.
    run.host.addFile("SOUNDS.BND", soundArchive(count, {{0, 3}}));
    EXPECT_EQ(run.run(extractSounds), std::nullopt);
    EXPECT_EQ(run.host.files.size(), 1u) << count;
    EXPECT_EQ(run.host.output, "");
  }
}

}  // namespace
}  // namespace debundle
