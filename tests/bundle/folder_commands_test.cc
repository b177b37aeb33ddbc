// unpack, pack and check on folders, in process: what each writes and
// tells, an archive that fails among others, and the refusals that write
// nothing.
#include "bundle/folder_commands.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>

#include "bundle/archive_packer.h"
#include "bundle/sample_set.h"
#include "bundle/song_order.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

namespace fs = std::filesystem;
using namespace debundle::testing;

// What a command printed and returned, with the temporary folder's path
// shown as "T" and every separator as "/".
struct Told {
  // What the command returned, or 1 when it threw a BundleError.
  int status;
  std::string out;
  std::string errors;
};

// Makes a command's text the same on each run and platform, so that tests can compare whole
// messages.
std::string shortened(std::string text, const TempDir& folder) {
  const std::string path = folder.path().string();
  // The folder's path must go before the separators are changed: on Windows it is spelled with
  // backslashes and would no longer be found in the text afterwards. The search starts over after
  // each replacement, until no copy of the path is left.
  for (std::size_t at; (at = text.find(path)) != std::string::npos;)
    text.replace(at, path.size(), "T");
  std::replace(text.begin(), text.end(), '\\', '/');  // Windows' separators
  return withoutPlaces(text);
}

// Runs a command with two string streams in place of the console. A BundleError becomes the
// "bundle: " line and status 1; an exception of another type passes through and fails the test.
template <typename Command>
Told run(const TempDir& folder, Command command) {
  std::ostringstream out, errors;
  int status = -1;
  try {
    // What the command printed before it threw stays in the streams, so a test also sees output
    // that came ahead of a refusal.
    status = command(out, errors);
  } catch (const BundleError& error) {
    errors << "bundle: " << error.what() << '\n';
    status = 1;
  }
  return {status, shortened(out.str(), folder), shortened(errors.str(), folder)};
}

// Folder names are taken relative to the temporary folder, and the result comes back with that
// folder shown as T. The lambda may capture by reference because run calls it before returning.
Told unpack(const TempDir& folder, const std::string& game, const std::string& into,
            FolderChoices choices = {}) {
  return run(folder, [&](std::ostream& out, std::ostream& errors) {
    return unpackGame(folder / game, folder / into, choices, out, errors);
  });
}

// The counterpart of unpack, with parameters of the same types, so that either can be handed to
// expectRefusals.
Told pack(const TempDir& folder, const std::string& plain, const std::string& game,
          FolderChoices choices = {}) {
  return run(folder, [&](std::ostream& out, std::ostream& errors) {
    return packGame(folder / plain, folder / game, choices, out, errors);
  });
}

// A folder command refused: from one folder into another, what it says.
struct Refusal {
  // Both folders are named relative to the temporary folder, and need not exist.
  const char* from;
  const char* into;
  // A std::string, as some of the expected messages are put together from the archives' table.
  std::string errors;
};

using FolderCommand = Told (*)(const TempDir&, const std::string&, const std::string&,
                               FolderChoices);

// Checks that each case returns 1, prints nothing as output and gives exactly the expected error.
// Whether files were written is left to the caller, which looks at the folder afterwards.
void expectRefusals(const TempDir& folder, FolderCommand command,
                    std::span<const Refusal> refusals) {
  for (const Refusal& refusal : refusals) {
    // The choices are spelled out because a call through a function pointer cannot use the default
    // arguments of unpack and pack.
    const Told told = command(folder, refusal.from, refusal.into, {});
    EXPECT_EQ(told.status, 1) << refusal.from;
    EXPECT_EQ(told.out, "") << refusal.from;
    EXPECT_EQ(told.errors, refusal.errors) << refusal.from;
  }
}

// Every file under the folder, as "SUB/NAME".
std::vector<std::string> allFiles(const TempDir& folder) {
  // Folders are left out, so an empty one that a command made does not show here; tests that care
  // ask fs::exists.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    if (!entry.is_directory())
      names.push_back(fs::relative(entry.path(), folder.path()).generic_string());
  }
  // A directory iterator gives files in no fixed order. Sorted by bytes, upper case comes before
  // lower, which the expected lists follow.
  std::sort(names.begin(), names.end());
  return names;
}

// A field of every archive, from the archives' table: "WALLS.BND, ...".
std::string joined(std::string_view KnownArchive::*field) {
  // The caller picks the field by a pointer to member. Messages built this way follow the table
  // when an archive is added to it.
  std::string names;
  for (const KnownArchive& archive : kArchives) {
    names += (names.empty() ? "" : ", ") + std::string(archive.*field);
  }
  return names;
}

TEST(UnpackGame, UnpacksEveryArchiveInAnyCaseAndListsTheSongs) {
  TempDir folder;
  fs::create_directory(folder / "G");
  folder.write("G/songs.bnd", sampleArchive(ArchiveKind::Songs).bytes);
  folder.write("G/Story.Bnd", sampleArchive(ArchiveKind::Story).bytes);
  // Neither W nor W/new is there yet; unpack makes both.
  const Told told = unpack(folder, "G", "W/new");
  EXPECT_EQ(told.status, 0) << told.errors;
  // The total counts the unpacked files alone, 1 + 4 = 5; SONGS.LST is mentioned on its line but
  // not counted.
  EXPECT_EQ(told.out,
            "T/G/Story.Bnd: 1 file, 174 bytes\n"
            "T/G/songs.bnd: 4 files, 736 bytes, and SONGS.LST\n"
            "unpacked 2 archives into T/W/new: 5 files\n");
  EXPECT_EQ(told.errors, "");
  // The list gives the songs in the archive's order, not by name, so that pack can put them back
  // in that order.
  EXPECT_EQ(folder.read("W/new/SONGS.LST"),
            textBytes("INTRO.TUN\nCAVE.TUN\nBOSS.TUN\nFINALE.TUN\n"));
  EXPECT_EQ(folder.read("W/new/STORY.DAT"), sampleStory().bytes);
  EXPECT_EQ(folder.read("W/new/BOSS.TUN"), sampleSongs()[2].bytes);
}

// An archive debundle stops on writes nothing; the others are unpacked.
TEST(UnpackGame, AnArchiveThatFailsWritesNothingAndTheOthersUnpack) {
  TempDir folder;
  fs::create_directory(folder / "G");
  // Two songs put the data at 2 + 2 * 12 = 26. The first, "intro", is good; the second, "con", is
  // a device name on DOS and cannot be a file.
  folder.write("G/SONGS.BND", songArchive(2, {{"intro", 26}, {"con", 29}}, "abcdefg"));
  folder.write("G/TANVO.BND", sampleArchive(ArchiveKind::Tanvo).bytes);
  const Told told = unpack(folder, "G", "W");
  // One failed archive is enough for status 1, even though the other one was unpacked.
  EXPECT_EQ(told.status, 1);
  EXPECT_EQ(told.out,
            "T/G/TANVO.BND: 3 files, 106,940 bytes\n"
            "unpacked 1 of 2 archives into T/W: 3 files; 1 failed\n");
  EXPECT_EQ(told.errors,
            "bundle: T/G/SONGS.BND: debundle stops: Bad file name in module DEBUNDL  at address "
            "PPPP:PPPP\n");
  // No INTRO.TUN and no SONGS.LST: the good song that comes before the bad one is not written
  // either.
  EXPECT_EQ(allFiles(folder), (std::vector<std::string>{"G/SONGS.BND", "G/TANVO.BND", "W/1.GIF",
                                                        "W/2.GIF", "W/3.GIF"}));
}

TEST(UnpackGame, RefusalsWriteNothing) {
  const std::string archiveNames = joined(&KnownArchive::archiveName);
  TempDir folder;
  fs::create_directory(folder / "G");
  fs::create_directory(folder / "EMPTY");
  folder.write("G/STORY.BND", sampleArchive(ArchiveKind::Story).bytes);
  folder.write("G/SONGS.BND", sampleArchive(ArchiveKind::Songs).bytes);
  // A plain file where a folder is wanted, used once as the source and once as the target.
  folder.write("FILE", {});
  fs::create_directory(folder / "W");
  // Spelled in lower case, while the archive's song would be written as CAVE.TUN; the clash must
  // be found all the same.
  folder.write("W/cave.tun", textBytes("mine"));
  const Refusal cases[] = {
      {"NONE", "X", "bundle: T/NONE: no such folder\n"},
      {"FILE", "X", "bundle: T/FILE: is not a folder\n"},
      {"EMPTY", "X", "bundle: T/EMPTY: holds none of the archives " + archiveNames + "\n"},
      // An output there in any case: checked before anything is written.
      {"G", "W", "bundle: T/W/cave.tun: exists; give --force to replace it\n"},
      {"G", "FILE", "bundle: T/FILE: is not a folder\n"},
  };
  expectRefusals(folder, unpack, cases);
  // STORY.DAT is missing from W although nothing stood in its way: one clash holds back the output
  // of both archives.
  EXPECT_EQ(allFiles(folder),
            (std::vector<std::string>{"FILE", "G/SONGS.BND", "G/STORY.BND", "W/cave.tun"}));
  // With --force the song takes the name that is there.
  const Told forced = unpack(folder, "G", "W", {.force = true});
  EXPECT_EQ(forced.status, 0) << forced.errors;
  EXPECT_EQ(folder.read("W/cave.tun"), sampleSongs()[1].bytes);
  const std::vector<std::string> files = allFiles(folder);
  // On a file system that tells case apart, a careless writer would leave cave.tun and CAVE.TUN
  // side by side. Exactly one file, under the old spelling, shows that it was replaced.
  EXPECT_EQ(std::count(files.begin(), files.end(), "W/cave.tun"), 1);
  EXPECT_EQ(std::count(files.begin(), files.end(), "W/CAVE.TUN"), 0);
}

#ifndef _WIN32
// A link at an output's name is never written through: refused without
// --force, replaced by the file itself with it.
TEST(UnpackGame, NeverWritesThroughALink) {
  TempDir folder;
  fs::create_directory(folder / "G");
  fs::create_directory(folder / "W");
  folder.write("G/STORY.BND", sampleArchive(ArchiveKind::Story).bytes);
  folder.write("OUTSIDE", textBytes("keep"));
  // Writing to W/STORY.DAT in the ordinary way would follow this link and change OUTSIDE.
  fs::create_symlink(folder / "OUTSIDE", folder / "W" / "STORY.DAT");
  EXPECT_EQ(unpack(folder, "G", "W").errors,
            "bundle: T/W/STORY.DAT: exists; give --force to replace it\n");
  EXPECT_EQ(unpack(folder, "G", "W", {.force = true}).status, 0);
  EXPECT_EQ(folder.read("OUTSIDE"), textBytes("keep"));
  // is_symlink looks at the name itself and not at what it points to, so this shows the link is
  // gone.
  EXPECT_FALSE(fs::is_symlink(folder / "W" / "STORY.DAT"));
  EXPECT_EQ(folder.read("W/STORY.DAT"), sampleStory().bytes);
}
#endif

// The songs of a folder: the list's order, then the rest in name order,
// and what differs from the list said.
TEST(PackGame, PacksSongsInTheListsOrderAndTellsWhatItDoesNotList) {
  TempDir folder;
  fs::create_directory(folder / "W");
  for (const InputFile& song : sampleSongs()) folder.write("W/" + song.name, song.bytes);
  // Three things in one list: an order other than by name, a song that is not in the folder, and a
  // name in lower case that must still match INTRO.TUN.
  folder.write("W/SONGS.LST", textBytes("BOSS.TUN\r\nGONE.TUN\r\nintro.tun\r\n"));
  folder.write("W/ZED.TUN", textBytes("z"));
  const Told told = pack(folder, "W", "G");
  EXPECT_EQ(told.status, 0) << told.errors;
  // The four sample songs hold 736 bytes and ZED.TUN one, 737 in all; with 2 bytes and 12 for each
  // of five songs, 62 more, that makes 799.
  EXPECT_EQ(told.out, "T/G/SONGS.BND: 799 bytes\npacked 1 archive into T/G\n");
  // These are remarks, not failures: the status above is 0 and the archive is written.
  EXPECT_EQ(told.errors,
            "bundle: T/W/SONGS.LST: GONE.TUN is not in the folder; left out\n"
            "bundle: T/W/CAVE.TUN: not in SONGS.LST; packed after the songs it lists, in name "
            "order\n"
            "bundle: T/W/FINALE.TUN: not in SONGS.LST; packed after the songs it lists, in name "
            "order\n"
            "bundle: T/W/ZED.TUN: not in SONGS.LST; packed after the songs it lists, in name "
            "order\n");
  const std::vector<InputFile> songs = sampleSongs();
  // BOSS and INTRO come first, as listed, then CAVE, FINALE and ZED by name.
  EXPECT_EQ(folder.read("G/SONGS.BND"),
            packArchive(ArchiveKind::Songs,
                        std::vector<InputFile>{
                            songs[2], songs[0], songs[1], songs[3], {"ZED.TUN", textBytes("z")}}));
  // Without a list: name order, said; a list of none: an archive of none.
  fs::remove(folder / "W" / "SONGS.LST");
  const Told unlisted = pack(folder, "W", "G2");
  EXPECT_EQ(unlisted.errors,
            "bundle: T/W/SONGS.LST: no such file; the songs are packed in name order\n");
  fs::create_directory(folder / "NONE");
  folder.write("NONE/SONGS.LST", {});
  EXPECT_EQ(pack(folder, "NONE", "G3").status, 0);
  // Two zero bytes are a count of no songs, with no table or data after it. An empty list thus
  // differs from a missing one, as it still asks for a songs archive.
  EXPECT_EQ(folder.read("G3/SONGS.BND"), (Bytes{0, 0}));
}

TEST(PackGame, RefusalsWriteNothing) {
  const std::string plainNames = joined(&KnownArchive::outputs);
  TempDir folder;
  // Makes a folder and fills it, so that each case below has one of its own with a single thing
  // wrong.
  const auto plain = [&](const std::string& dir, const std::vector<InputFile>& files) {
    fs::create_directory(folder / dir);
    for (const InputFile& file : files) folder.write(dir + "/" + file.name, file.bytes);
  };
  std::vector<InputFile> sounds = sampleSounds();
  // The story and the first sound could be packed; the sound under an unknown name must hold back
  // the whole folder.
  plain("STRAY", {sampleStory(), sounds[0], {"MINE.WAV", sounds[1].bytes}});
  // The second sample sound, BLOWUP.WAV, is left out, so BOUNCE.WAV, the third, would have no
  // right place.
  plain("GAP", {sounds[0], sounds[2]});
  plain("TWO", {samplePictures()[0], samplePictures()[2]});
  plain("MIXED", {{"STORY.DAT", textBytes("a\nb\r\n")}});
  plain("NOTHING", {{"README.TXT", textBytes("hi")}});
  plain("OK", {sampleStory()});
  // In lower case, where pack would write STORY.BND: the existing file must be found in any case.
  plain("G", {{"story.bnd", textBytes("old")}});
  const Refusal cases[] = {
      {"STRAY", "X",
       "bundle: T/STRAY/MINE.WAV: is named after no sound, so bundle pack cannot tell its place; "
       "name it after the sound it is (bundle sounds takes it by its position)\n"},
      {"GAP", "X",
       "bundle: T/GAP/BOUNCE.WAV: is sound 3, but sounds before it are missing: BLOWUP.WAV\n"},
      {"TWO", "X", "bundle: T/TWO/2.GIF: no such file; TANVO.BND takes all 3 pictures\n"},
      {"MIXED", "X",
       "bundle: T/MIXED/STORY.DAT: line 2 ends in CR LF, line 1 in LF alone; give all lines one "
       "line end (or --keep-lf to keep each LF alone as a byte of the story)\n"},
      {"NOTHING", "X",
       "bundle: T/NOTHING: holds the plain files of no archive (" + plainNames + ", SONGS.LST)\n"},
      {"MISSING", "X", "bundle: T/MISSING: no such folder\n"},
      {"OK", "G", "bundle: T/G/story.bnd: exists; give --force to replace it\n"},
  };
  expectRefusals(folder, pack, cases);
  // The cases aimed at X share it, so its absence shows that none of them got as far as making the
  // folder.
  EXPECT_FALSE(fs::exists(folder / "X"));
  EXPECT_EQ(folder.read("G/story.bnd"), textBytes("old"));
  EXPECT_EQ(pack(folder, "OK", "G", {.force = true}).status, 0);
  // Read under its old spelling, the file now has the new bytes: --force replaces the file that is
  // there.
  EXPECT_EQ(folder.read("G/story.bnd"), sampleArchive(ArchiveKind::Story).bytes);
}

// Where PNGs can be read, a picture is looked for as 1.PNG too, and every
// picture passes through the conversion; a build without one sees GIFs only.
TEST(PackGame, TakesAPictureAsAPngWhereItCanReadOne) {
  const std::vector<InputFile> pictures = samplePictures();
  TempDir folder;
  fs::create_directory(folder / "W");
  folder.write("W/1.GIF", pictures[0].bytes);
  folder.write("W/2.png", textBytes("stands for picture 2"));
  folder.write("W/3.gif", pictures[2].bytes);
  std::vector<std::string> converted;
  FolderChoices choices;
  // Records the name of each file it is given. A GIF comes back unchanged; the .png comes back as
  // sample picture 2, under a new name that must not affect the packing.
  choices.pictureFromPng = [&](InputFile file) {
    converted.push_back(shortened(file.name, folder));
    if (!file.name.ends_with(".png")) return file;
    return InputFile{file.name + " encoded as a GIF", pictures[1].bytes};
  };
  const Told told = pack(folder, "W", "G", choices);
  EXPECT_EQ(told.status, 0) << told.errors;
  // All three pass through, GIFs included, in the order of the pictures and with the spelling
  // found in the folder.
  EXPECT_EQ(converted, (std::vector<std::string>{"T/W/1.GIF", "T/W/2.png", "T/W/3.gif"}));
  // Equal to the sample archive byte for byte, so the converted picture landed in the second
  // place.
  EXPECT_EQ(folder.read("G/TANVO.BND"), sampleArchive(ArchiveKind::Tanvo).bytes);

  // Without the conversion 2.png is not considered at all, and the message mentions no PNG.
  EXPECT_EQ(pack(folder, "W", "G2").errors,
            "bundle: T/W/2.GIF: no such file; TANVO.BND takes all 3 pictures\n");
  fs::remove(folder / "W" / "3.gif");
  EXPECT_EQ(pack(folder, "W", "G2", choices).errors,
            "bundle: T/W/3.GIF: no such file (nor 3.PNG); TANVO.BND takes all 3 pictures\n");
  // Empty, as its content does not matter: two files for picture 1 are refused whichever is good.
  // Picture 3 is still missing here, yet the clash is what gets reported.
  folder.write("W/1.Png", {});
  EXPECT_EQ(pack(folder, "W", "G2", choices).errors,
            "bundle: T/W: holds both 1.GIF and 1.Png; a picture is packed from one of them\n");
  EXPECT_FALSE(fs::exists(folder / "G2"));
}

// --palette and --dither change only images read from PNG files, so a
// folder without WALLS or BOARDS folders refuses them rather than pack
// what they could not change.
TEST(PackGame, PaletteAndDitherNeedAFolderOfImages) {
  TempDir folder;
  fs::create_directory(folder / "W");
  folder.write("W/STORY.DAT", sampleStory().bytes);
  // Stands for a user who gave --palette or --dither.
  FolderChoices choices{.imageChoices = true};
  // Each file decodes to a full image of 4,096 bytes, so the empty files written below can pass as
  // PNGs.
  choices.decodeImage = [](InputFile file) { return InputFile{file.name, Bytes(4096, 7)}; };
  const Told refused = pack(folder, "W", "G", choices);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "bundle: T/W: holds no folder WALLS or BOARDS of PNG images for --palette or "
            "--dither\n");
  // The story alone could have been packed, but the refusal comes before anything is written.
  EXPECT_FALSE(fs::exists(folder / "G"));

  // In lower case, and still found as the BOARDS folder.
  fs::create_directory(folder / "W" / "boards");
  // One file for each board, under the name that pack expects for that number.
  for (int image = 0; image < kBoards.blockCount; ++image) {
    folder.write("W/boards/" + imageFileName(image), {});
  }
  // The same choices are now accepted, and the story is packed beside the boards although they do
  // not touch it.
  const Told packed = pack(folder, "W", "G", choices);
  EXPECT_EQ(packed.status, 0) << packed.errors;
  EXPECT_TRUE(fs::exists(folder / "G" / "BOARDS.BND"));
  EXPECT_TRUE(fs::exists(folder / "G" / "STORY.BND"));
}

// A songs archive of 22 names each written twice: 22 warnings, 20 shown.
Bytes songsWrittenTwice() {
  std::vector<SongEntry> entries;
  // The letter repeats after 22, so songs 0 and 22 are both A and songs 21 and 43 both V. Each
  // offset is 2 + 12 * 44 = 530, the end of the table, and no data follows, so the songs are
  // empty.
  for (int j = 0; j < 44; ++j) {
    entries.push_back({std::string(1, static_cast<char>('A' + j % 22)), 2 + 12 * 44});
  }
  return songArchive(44, entries, "");
}

TEST(CheckArchives, OneSummaryLinePerArchiveAndAScreenfulOfProblems) {
  TempDir folder;
  fs::create_directory(folder / "G");
  folder.write("G/SONGS.BND", songsWrittenTwice());
  folder.write("G/walls.bnd", sampleArchive(ArchiveKind::Walls).bytes);
  folder.write("STORY.BND", sampleArchive(ArchiveKind::Story).bytes);
  // A folder, a file given directly and a file that is not there. The missing one comes last and
  // does not stop the others from being checked.
  const std::vector<std::string> operands{(folder / "G").string(), (folder / "STORY.BND").string(),
                                          (folder / "NO" / "SONGS.BND").string()};
  const Told told = run(folder, [&](std::ostream& out, std::ostream& errors) {
    return checkArchives(operands, std::nullopt, out, errors);
  });
  EXPECT_EQ(told.status, 1);
  // walls.bnd is told before SONGS.BND, so the archives of a folder do not come in name order.
  std::string expected = "T/G/walls.bnd: unpacks cleanly into 1 file\n";
  // The warnings for A to T are written out; those for U and V make up the "2 more" after them.
  for (int j = 0; j < 20; ++j) {
    expected += "T/G/SONGS.BND: warning: writes " + std::string(1, static_cast<char>('A' + j)) +
                ".TUN 2 times (names that differ only in case are one file); the last writing "
                "replaces the others\n";
  }
  expected +=
      "T/G/SONGS.BND: and 2 more warnings\n"
      "T/G/SONGS.BND: unpacks into 22 files, with warnings\n"
      "T/STORY.BND: unpacks cleanly into 1 file\n";
  EXPECT_EQ(told.out, expected);
  // The missing file is told as an error, while the warnings above are part of the output.
  EXPECT_EQ(told.errors, "bundle: T/NO/SONGS.BND: no such file\n");
}

}  // namespace
}  // namespace debundle
