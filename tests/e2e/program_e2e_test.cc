// The real executable in a temporary folder, with standard input and output
// redirected to files: console bytes, exit status and files on disk.
#include <gtest/gtest.h>

#include "convert/archive_registry.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/menu_text.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// Two sounds: "hi" and a 3-byte one that runs past the archive's end.
const Bytes kTwoSounds = soundArchive(2,
                                      {{14, 2},   // sound 0 right after the directory
                                       {15, 3}},  // sound 1 starts inside sound 0
                                      "hi");

// One run of the program: its arguments, what it reads from standard input, and the console text
// and exit status expected. The output is compared with its addresses masked.
struct SelectionCase {
  std::vector<std::string> args;
  std::string input;
  std::string output;
  int status;
};

// The folder holds only SOUNDS.BND, so "Done." means the sounds were chosen and "File not found"
// that another archive was. A leading space and the extension are accepted in the word; a trailing
// space or a second argument brings up the menu. There x and 9 are passed over until the 5, while
// Escape ends the program before its 5 is read.
TEST(ProgramEndToEnd, SelectionByWordOrMenu) {
  const SelectionCase cases[] = {
      {{"sounds"}, "", "Done.\r\n", 0},
      {{" Sounds.bnd"}, "", "Done.\r\n", 0},
      {{}, "x9\r\n5", kMenu + "\r\nDone.\r\n", 0},
      {{}, "3", kMenu + "\r\n\r\nFile not found" + kPlace, 1},
      {{}, "", kMenu, 0},
      {{},
       "x\x1b"
       "5",
       kMenu,
       0},
      {{"sounds "}, "80", kMenu, 0},
      {{"sounds", "tanvo"}, "", kMenu, 0},
      {{"story"}, "", "\r\nFile not found" + kPlace, 1},
  };
  for (const SelectionCase& c : cases) {
    TempDir folder;
    // Two zero bytes are a directory of no sounds, so a successful run writes no files and prints
    // only "Done."
    folder.write("SOUNDS.BND", {0, 0});
    const RunResult result = runRedirected(folder.path(), c.args, c.input);
    EXPECT_EQ(withoutPlaces(result.output), c.output);
    EXPECT_EQ(result.exitStatus, c.status) << result.output;
  }
}

// The directory is 2 bytes of count and 6 for each of two entries, so the data starts at 14. The
// second sound starts at 15, on the "i", and asks for 3 bytes where 1 is left; the other two come
// out as zeros.
TEST(ProgramEndToEnd, SoundsByteForByte) {
  TempDir folder;
  folder.write("sounds.bnd", kTwoSounds);  // found whatever its case
  const RunResult result = runRedirected(folder.path(), {"SOUNDS"});
  EXPECT_EQ(result.output, "Generating BATDIE.WAV\r\nGenerating BLOWUP.WAV\r\nDone.\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(folder.read("BATDIE.WAV"), waveOf("hi"));
  // The length is given because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(folder.read("BLOWUP.WAV"), waveOf(std::string_view("i\0\0", 3)));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"BATDIE.WAV", "BLOWUP.WAV", "sounds.bnd"}));
}

// The archive has no directory here: the pictures are cut at fixed offsets, and the first six
// bytes of each are replaced by the GIF signature.
TEST(ProgramEndToEnd, PicturesByteForByteReplacingLongerOutputs) {
  TempDir folder;
  Bytes archive(106940);
  // A period of 253 does not divide a power of two, so data shifted by 256 bytes, for example,
  // would not match: byte 256 is 3, not 0.
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<std::uint8_t>(i % 253);
  folder.write("TANVO.BND", archive);
  folder.write("3.GIF", Bytes(200000, 0xEE));  // longer than the new picture
  const RunResult result = runRedirected(folder.path(), {"tanvo"});
  EXPECT_EQ(result.output, "Done.\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  // Picture i runs from one entry to the next, which gives 7,649, 8,258 and 91,033 bytes; the last
  // entry is the archive's length.
  const std::size_t starts[] = {0, 7649, 15907, 106940};
  for (int i = 0; i < 3; ++i) {
    Bytes expected(archive.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                   archive.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]));
    std::copy_n("GIF87a", 6, expected.begin());
    EXPECT_EQ(folder.read(std::to_string(i + 1) + ".GIF"), expected) << i + 1;
  }
}

// The first record, five characters long, takes 6 bytes, so the second starts at 262. On output a
// carriage return becomes a full line end, and a line with a backslash stands between records but
// not after the last.
TEST(ProgramEndToEnd, StoryByteForByteReplacingALongerOne) {
  TempDir folder;
  Bytes records = storedRecord("Once\r");
  const Bytes second = storedRecord("upon");
  records.insert(records.end(), second.begin(), second.end());
  folder.write("story.bnd", storyArchive({256, 262}, records));
  // The new story is only 13 bytes long, so anything left of these 100 would show after it.
  folder.write("STORY.DAT", Bytes(100, 'x'));
  const RunResult result = runRedirected(folder.path(), {"story"});
  EXPECT_EQ(result.output, "Generating STORY.DAT...Done.\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(folder.read("STORY.DAT"), textBytes("Once\r\n\\\r\nupon"));
}

// The first song runs from 26 to the start of the next at 29, three bytes, and the last one to the
// end of the archive. The console shows names as stored, while the files on disk are in upper
// case.
TEST(ProgramEndToEnd, SongsByteForByte) {
  TempDir folder;
  folder.write("SONGS.BND", songArchive(2, {{"intro", 26}, {"Boss", 29}}, "abcdefg"));
  const RunResult result = runRedirected(folder.path(), {"songs"});
  EXPECT_EQ(result.output, "Generating intro.TUN\r\nGenerating Boss.TUN\r\nDone.\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(folder.read("INTRO.TUN"), textBytes("abc"));
  EXPECT_EQ(folder.read("BOSS.TUN"), textBytes("defg"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"BOSS.TUN", "INTRO.TUN", "SONGS.BND"}));
}

// Songs are written one by one, so the first is already on disk when the second is refused, and it
// stays there.
TEST(ProgramEndToEnd, SongNamedForADeviceIsRefused) {
  TempDir folder;
  folder.write("SONGS.BND", songArchive(2, {{"ok", 26}, {"con", 27}}, "12"));
  const RunResult result = runRedirected(folder.path(), {"songs"});
  EXPECT_EQ(withoutPlaces(result.output), "Generating ok.TUN\r\n\r\nBad file name" + kPlace);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"OK.TUN", "SONGS.BND"}));
}

TEST(ProgramEndToEnd, MissingArchiveChangesNothing) {
  for (const KnownArchive& archive : kArchives) {
    TempDir folder;
    // These are names that pictures and sounds are unpacked to. They would be lost if an output
    // were opened before the archive was found.
    folder.write("1.GIF", {'o', 'l', 'd'});
    folder.write("BATDIE.WAV", {'o', 'l', 'd'});
    const RunResult result = runRedirected(folder.path(), {std::string(archive.word)});
    EXPECT_EQ(withoutPlaces(result.output), "\r\nFile not found" + kPlace);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.GIF", "BATDIE.WAV"}));
    EXPECT_EQ(folder.read("1.GIF"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(folder.read("BATDIE.WAV"), (Bytes{'o', 'l', 'd'}));
  }
}

// The "Generating" line has already ended when the error comes, and the error starts with a line
// end of its own, hence the empty line. After "Generating STORY.DAT..." the same line end only
// finishes the line.
TEST(ProgramEndToEnd, FailureAfterAnEndedLineLeavesAnEmptyLine) {
  TempDir folder;
  folder.write("SOUNDS.BND", soundArchive(1, {{0, -2}}));  // fails after the header
  const RunResult result = runRedirected(folder.path(), {"sounds"});
  EXPECT_EQ(withoutPlaces(result.output),
            "Generating BATDIE.WAV\r\n\r\nIllegal function call" + kPlace);
  EXPECT_EQ(result.exitStatus, 1);
  // The 44 bytes are the WAV header alone; the file is not removed after the failure.
  EXPECT_EQ(folder.read("BATDIE.WAV").size(), 44u);
}

// Runs both archives through the menu, with no arguments, so the menu's text comes first in the
// output.
TEST(ProgramEndToEnd, WallsAndBoardsByteForByte) {
  for (const bool walls : {false, true}) {
    const int count = walls ? 448 : 60;
    const std::vector<EncodedBlock> blocks = stripedBlocks(count);
    Bytes expected = stripedImages(count);
    const Bytes header(walls ? 448 : 0, 0x5A);
    // Walls start with 1,024 bytes before the first image: the archive's 448 header bytes, then
    // 576 zeros. The zeros go in first and the header in front of them; for boards the zeros are
    // taken out again and the header is empty.
    expected.insert(expected.begin(), 1024 - 448, 0);
    if (!walls) expected.erase(expected.begin(), expected.begin() + (1024 - 448));
    expected.insert(expected.begin(), header.begin(), header.end());
    TempDir folder;
    folder.write(walls ? "Walls.Bnd" : "BOARDS.BND", wallBoardArchive(header, blocks));
    // Longer than either result, the larger being the walls with 1,024 + 448 * 4,096 = 1,836,032
    // bytes, so an old tail would be noticed.
    folder.write(walls ? "WALLS.DAT" : "BOARDS.DAT", Bytes(3000000, 1));  // replaced
    const RunResult result = runRedirected(folder.path(), {}, walls ? "1" : "2");
    EXPECT_EQ(result.output, kMenu + (walls ? "\r\nGenerating WALLS.DAT...Done.\r\n"
                                            : "\r\nGenerating BOARDS.DAT...Done.\r\n"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read(walls ? "WALLS.DAT" : "BOARDS.DAT"), expected);
  }
}

TEST(ProgramEndToEnd, BadBlockStopsTheBoards) {
  Bytes archive = wallBoardArchive({}, stripedBlocks(60));
  // Length entries are two bytes each and boards have no header before them, so entry 2 is at
  // offset 4.
  encodeInt16(&archive[2 * 2], -3);  // block 2's length entry is negative
  TempDir folder;
  folder.write("BOARDS.BND", archive);
  const RunResult result = runRedirected(folder.path(), {"boards"});
  EXPECT_EQ(withoutPlaces(result.output),
            "Generating BOARDS.DAT...\r\nIllegal function call" + kPlace);
  EXPECT_EQ(result.exitStatus, 1);
  // Blocks 0 and 1 were unpacked before the bad one was reached, and their images stay in the
  // file.
  EXPECT_EQ(folder.read("BOARDS.DAT"), stripedImages(2));
}

}  // namespace
}  // namespace debundle
