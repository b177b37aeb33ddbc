#include "convert/song_splitter.h"

#include <gtest/gtest.h>

#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

std::vector<std::string> fileNames(const MemoryHost& host) {
  std::vector<std::string> names;
  for (const auto& [name, file] : host.files) names.push_back(name);
  return names;
}

TEST(SongSplitter, OneFilePerEntryInDirectoryOrder) {
  ConversionRun run;
  // The directory ends at 38; the last song runs to the archive's end.
  run.host.addFile("SONGS.BND", songArchive(3,
                                            {{std::string("ab\0xyzuv", 8), 38},  // 2 letters
                                             {"EIGHTCHR", 40},                   // no ending 0
                                             {"low", 45}},
                                            "0123456789"));
  EXPECT_EQ(run.run(splitSongs), std::nullopt);
  EXPECT_EQ(run.host.output,
            "Generating ab.TUN\r\nGenerating EIGHTCHR.TUN\r\nGenerating low.TUN\r\n");
  EXPECT_EQ(run.host.bytesOf("AB.TUN"), textBytes("01"));
  EXPECT_EQ(run.host.bytesOf("EIGHTCHR.TUN"), textBytes("23456"));
  EXPECT_EQ(run.host.bytesOf("LOW.TUN"), textBytes("789"));
  EXPECT_EQ(run.host.openCount(), 0);
}

TEST(SongSplitter, LengthsFromOffsetsBytesBackToBack) {
  std::string data(286, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 26);
  {  // Offsets 26 and 126 in 300 bytes: 100 and 174 bytes.
    ConversionRun run;
    run.host.addFile("SONGS.BND", songArchive(2, {{"one", 26}, {"two", 126}}, data.substr(0, 274)));
    EXPECT_EQ(run.run(splitSongs), std::nullopt);
    EXPECT_EQ(run.host.bytesOf("ONE.TUN"), textBytes(data.substr(0, 100)));
    EXPECT_EQ(run.host.bytesOf("TWO.TUN"), textBytes(data.substr(100, 174)));
  }
  {  // One song at 50 in 100 bytes: 50 bytes, read from the directory's end at 14.
    ConversionRun run;
    run.host.addFile("SONGS.BND", songArchive(1, {{"s", 50}}, data.substr(0, 86)));
    EXPECT_EQ(run.run(splitSongs), std::nullopt);
    EXPECT_EQ(run.host.bytesOf("S.TUN"), textBytes(data.substr(0, 50)));
  }
  {  // One song at 4 in 20 bytes: 16 bytes from 14, the last 10 past the end.
    ConversionRun run;
    run.host.addFile("SONGS.BND", songArchive(1, {{"s", 4}}, data.substr(0, 6)));
    EXPECT_EQ(run.run(splitSongs), std::nullopt);
    EXPECT_EQ(run.host.bytesOf("S.TUN"), textBytes(data.substr(0, 6) + std::string(10, '\0')));
  }
}

TEST(SongSplitter, OutputsReplaceEarlierOnes) {
  ConversionRun run;
  run.host.addFile("Z.TUN", textBytes("old bytes"));
  run.host.addFile("SONGS.BND", songArchive(3, {{"a", 38}, {"a", 43}, {"z", 45}}, "1234567"));
  EXPECT_EQ(run.run(splitSongs), std::nullopt);
  EXPECT_EQ(run.host.bytesOf("A.TUN"), textBytes("67"));  // the second song alone
  EXPECT_EQ(run.host.bytesOf("Z.TUN"), Bytes{});          // a song of length 0
  EXPECT_EQ(run.host.output, "Generating a.TUN\r\nGenerating a.TUN\r\nGenerating z.TUN\r\n");
}

// A refused name stops the program before anything is opened or shown for
// its song; the songs before it stay written.
TEST(SongSplitter, RefusedNameStopsBeforeItsFile) {
  const std::string names[] = {"a\\b", "a/b", "c:x",  "a.b",  "a\x01", "",
                               "CON",  "nul", "Com1", "LPT9", "aux ",  "prn"};
  for (const std::string& name : names) {
    ConversionRun run;
    run.host.addFile("SONGS.BND", songArchive(2, {{"ok", 26}, {name, 27}}, "12"));
    EXPECT_EQ(run.run(splitSongs), "Bad file name") << name;
    EXPECT_EQ(run.host.output, "Generating ok.TUN\r\n") << name;
    EXPECT_EQ(fileNames(run.host), (std::vector<std::string>{"OK.TUN", "SONGS.BND"})) << name;
    EXPECT_EQ(run.host.bytesOf("OK.TUN"), textBytes("1")) << name;
  }
}

TEST(SongSplitter, CountsToZeroSplitNothingAndPastCapacityFail) {
  for (const std::int16_t count : {0, -1, -32767}) {
    ConversionRun run;
    run.host.addFile("SONGS.BND", songArchive(count, {{"s", 14}}, "123"));
    EXPECT_EQ(run.run(splitSongs), std::nullopt) << count;
    EXPECT_EQ(run.host.output, "") << count;
    EXPECT_EQ(fileNames(run.host), std::vector<std::string>{"SONGS.BND"}) << count;
  }
  for (const std::int16_t count : {66, -32768}) {
    ConversionRun run;
    run.host.addFile("SONGS.BND", songArchive(count, {{"s", 14}}, "123"));
    EXPECT_EQ(run.run(splitSongs), "Subscript out of range") << count;
    EXPECT_EQ(run.host.output, "") << count;
    EXPECT_EQ(fileNames(run.host), std::vector<std::string>{"SONGS.BND"}) << count;
  }
  ConversionRun full;  // 65 entries fill the directory
  std::vector<SongEntry> songs;
  for (int j = 0; j < 65; ++j) {
    // Appended, not "s" + to_string(j): GCC 12 at -O3 sees a false overlap
    // in that operator+ and warns (-Wrestrict).
    std::string name = "s";
    name += std::to_string(j);
    songs.push_back({name, 2 + 12 * 65 + j});
  }
  full.host.addFile("SONGS.BND", songArchive(65, songs, std::string(65, 'x')));
  EXPECT_EQ(full.run(splitSongs), std::nullopt);
  EXPECT_EQ(full.host.bytesOf("S64.TUN"), textBytes("x"));
}

// A length that does not fit a buffer fails once the song's file is open and
// its line shown.
TEST(SongSplitter, LengthOutsideABufferFailsOnceItsFileIsOpen) {
  const struct {
    const char* what;
    Bytes archive;
  } cases[] = {
      {"decreasing offsets", songArchive(2, {{"s", 30}, {"t", 26}}, "")},
      {"32,768 bytes", songArchive(1, {{"s", 14}}, std::string(32768, 'x'))},
      {"a last offset past the end", songArchive(1, {{"s", 15}}, "")},
  };
  for (const auto& c : cases) {
    ConversionRun run;
    run.host.addFile("SONGS.BND", c.archive);
    EXPECT_EQ(run.run(splitSongs), "Illegal function call") << c.what;
    EXPECT_EQ(run.host.output, "Generating s.TUN\r\n") << c.what;
    EXPECT_EQ(run.host.bytesOf("S.TUN"), Bytes{}) << c.what;
  }
}

}  // namespace
}  // namespace debundle
