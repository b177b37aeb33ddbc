// The modder's loop with the real executables in temporary folders: a game
// unpacked by bundle as debundle unpacks it, changed, packed and unpacked
// again; and the traps that lost work before, each closed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>

#include "bundle/gif_codec.h"
#include "bundle/indexed_image.h"
#include "bundle/png_writer.h"
#include "bundle/sample_set.h"
#include "convert/archive_registry.h"
#include "convert/picture_extractor.h"
#include "support/archive_bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

namespace fs = std::filesystem;
using namespace debundle::testing;

// What debundle writes for every archive of `game`, run in a copy of it:
// the files beside the archives.
std::map<std::string, Bytes> debundled(const fs::path& game, const fs::path& copy) {
  // The programs write beside the archives, so they run in a copy: `game` stays as it was and can
  // still be compared with a packed folder later. fs::copy without options creates `copy` and
  // takes the files directly in `game`, not what lies in subfolders.
  fs::copy(game, copy);
  for (const KnownArchive& archive : kArchives) {
    const RunResult result = runRedirected(copy, {std::string(archive.word)});
    // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns a map.
    EXPECT_EQ(result.exitStatus, 0) << archive.word << result.output;
  }
  std::map<std::string, Bytes> files = filesIn(copy);
  // The copied archives are inputs. With them left in, the map would not equal a folder that
  // bundle unpacked, which holds the unpacked files alone.
  for (const KnownArchive& archive : kArchives) files.erase(std::string(archive.archiveName));
  return files;
}

// bundle unpack writes SONGS.LST and debundle does not, so the list has to go before the two
// results are compared. The map is taken by value: the caller's own keeps its list.
std::map<std::string, Bytes> withoutSongList(std::map<std::string, Bytes> files) {
  files.erase("SONGS.LST");
  return files;
}

TEST(BundleFolderEndToEnd, SampleSetUnpacksAsDebundleDoesAndPacksBackByteForByte) {
  TempDir folder;
  // G is the reference for the whole test: W is unpacked from it, D is debundle's result on a copy
  // of it, and G2 must equal it at the end.
  ASSERT_EQ(runBundle(folder.path(), {"sample", "G"}).exitStatus, 0);
  const RunResult unpacked = runBundle(folder.path(), {"unpack", "G", "-o", "W"});
  ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.errors;
  EXPECT_EQ(unpacked.errors, "");
  // A line per archive (their figures are the unit tests'), then the sum.
  EXPECT_EQ(std::count(unpacked.output.begin(), unpacked.output.end(), '\n'),
            static_cast<std::ptrdiff_t>(kArchives.size() + 1));
  // The 43 are 4 songs, 33 sounds, 3 pictures and the three .DAT files of walls, boards and story.
  // SONGS.LST is in W too but is not counted.
  EXPECT_TRUE(unpacked.output.ends_with("\nunpacked 6 archives into W: 43 files\n"))
      << unpacked.output;
  const std::map<std::string, Bytes> plain = filesIn(folder / "W");
  EXPECT_EQ(withoutSongList(plain), debundled(folder / "G", folder / "D"));
  // The list gives the songs in the order of the archive, which the file names cannot give: by
  // name BOSS would come before INTRO.
  EXPECT_EQ(plain.at("SONGS.LST"), textBytes("INTRO.TUN\nCAVE.TUN\nBOSS.TUN\nFINALE.TUN\n"));

  const RunResult packed = runBundle(folder.path(), {"pack", "W", "-o", "G2"});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  EXPECT_EQ(packed.errors, "");
  EXPECT_TRUE(packed.output.ends_with("\npacked 6 archives into G2\n")) << packed.output;
  // Whole maps are compared, so a missing file, an extra one or a single differing byte in any
  // archive fails here.
  EXPECT_EQ(filesIn(folder / "G2"), filesIn(folder / "G"));
  // The sounds as a shell's *.WAV gives them: in name order.
  std::vector<std::string> sounds{"sounds", "-o", "AGAIN.BND"};
  // A std::map hands out its keys in ascending order, which gives the sorted arguments without a
  // sort.
  for (const auto& [name, bytes] : plain) {
    if (name.ends_with(".WAV")) sounds.push_back((fs::path("W") / name).string());
  }
  // The first three elements are the command, -o and its file name, so the check starts at the
  // fourth. The common prefix W and separator does not change the order.
  ASSERT_TRUE(std::is_sorted(sounds.begin() + 3, sounds.end()));
  EXPECT_EQ(runBundle(folder.path(), sounds).exitStatus, 0);
  // This holds because the sample's sounds are stored in name order; a sample with another order
  // would pack correctly and still fail here.
  EXPECT_EQ(folder.read("AGAIN.BND"), folder.read("G/SOUNDS.BND"));
}

// An archive debundle stops on is told with its report and writes nothing;
// the archives after it are still unpacked, as debundle unpacks them. (In
// the WebAssembly build the failure cannot return: the rest is unpacked
// where it is raised.)
TEST(BundleFolderEndToEnd, AnArchiveThatFailsLeavesTheOthersUnpacked) {
  TempDir folder;
  ASSERT_EQ(runBundle(folder.path(), {"sample", "G"}).exitStatus, 0);
  // W0 is unpacked while all six archives are whole. It supplies the expected bytes for the five
  // that still unpack once SONGS.BND is broken.
  ASSERT_EQ(runBundle(folder.path(), {"unpack", "G", "-o", "W0"}).exitStatus, 0);
  // Five songs, the first of them named by bytes no file name takes.
  folder.write("G/SONGS.BND", Bytes{0x05, 0x00, 0xFF, 0xFF, 0xFF, 0x7F});
  // The broken archive also goes to debundle by itself, to get the report that bundle must repeat
  // word for word.
  TempDir alone;
  alone.write("SONGS.BND", folder.read("G/SONGS.BND"));
  const RunResult failed = runRedirected(alone.path(), {"songs"});
  ASSERT_EQ(failed.exitStatus, 1);
  ASSERT_TRUE(failed.output.ends_with("\r\n"));
  // Takes the last line: from "A\r\nB\r\n" the final line end is cut, giving "A\r\nB", and what
  // follows the last "\r\n" is "B". It relies on some line end standing before the report.
  const std::string lines = failed.output.substr(0, failed.output.size() - 2);
  const std::string report = lines.substr(lines.rfind("\r\n") + 2);

  const RunResult unpacked = runBundle(folder.path(), {"unpack", "G", "-o", "W"});
  // One failed archive makes the exit status 1, although the other five are written.
  EXPECT_EQ(unpacked.exitStatus, 1);
  EXPECT_EQ(unpacked.errors, "bundle: " + (fs::path("G") / "SONGS.BND").string() +
                                 ": debundle stops: " + report + "\n");
  // 43 files less the 4 songs leave 39.
  EXPECT_TRUE(unpacked.output.ends_with("\nunpacked 5 of 6 archives into W: 39 files; 1 failed\n"))
      << unpacked.output;
  std::map<std::string, Bytes> expected;
  for (const auto& [name, bytes] : filesIn(folder / "W0")) {
    // The list is left out along with the songs: an archive that fails must not leave a SONGS.LST
    // naming songs that are not there.
    if (!name.ends_with(".TUN") && name != "SONGS.LST") expected[name] = bytes;
  }
  EXPECT_EQ(filesIn(folder / "W"), expected);
}

// Unpack, change one entry of each kind, pack: debundle unpacks every other
// entry as before and the changed one as given.
TEST(BundleFolderEndToEnd, OneEntryChangedOfEachKindComesBackAsGiven) {
  TempDir folder;
  ASSERT_EQ(runBundle(folder.path(), {"sample", "G"}).exitStatus, 0);
  ASSERT_EQ(runBundle(folder.path(), {"unpack", "G", "-o", "W"}).exitStatus, 0);
  std::map<std::string, Bytes> plain = filesIn(folder / "W");
  // Overwrites bytes in place, so the .DAT file keeps its length. std::copy checks no bounds: `at`
  // plus the length of the stripes must stay within the file.
  const auto image = [&](const std::string& dat, std::size_t at, int seed) {
    const Bytes stripes = stripedImage(seed);
    std::copy(stripes.begin(), stripes.end(), plain[dat].begin() + static_cast<std::ptrdiff_t>(at));
  };
  // Image 5 of the walls: the 1024 bytes of header come first, then 4096 bytes an image, so it
  // starts at 1024 + 20480 = 21504.
  image("WALLS.DAT", 1024 + 5 * 4096, 3);
  // The boards have no header. Image 59 is the last of 60 and starts at 241664, so this also
  // covers the end of the file, at 245760.
  image("BOARDS.DAT", 59 * 4096, 4);
  // The reference stays valid while other entries of the map are changed, as a std::map does not
  // move its elements.
  Bytes& story = plain["STORY.DAT"];
  // Text put in at the front moves every later byte of the story, unlike the images above, which
  // change in place. It ends in CR LF because a story that mixes CR LF with LF alone is refused.
  story.insert(story.begin(), {'N', 'e', 'w', '\r', '\n'});
  plain["CAVE.TUN"] = textBytes("a new cave song");
  plain["BARK.WAV"] = waveOf("woof woof");
  Bytes picture = plain["1.GIF"];
  // kPictures counts from 0, so [1] goes with 2.GIF. The bytes of 1.GIF are brought to that
  // picture's size, with zeros filling up the end, and the zeros too must come back.
  picture.resize(static_cast<std::size_t>(pictureSize(kPictures[1])), 0);
  plain["2.GIF"] = picture;
  // Writes the changed and the unchanged files alike; `plain` is thus both what is packed and what
  // debundle must give back.
  for (const auto& [name, bytes] : plain) folder.write("W/" + name, bytes);

  const RunResult packed = runBundle(folder.path(), {"pack", "W", "-o", "G2"});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  EXPECT_EQ(debundled(folder / "G2", folder / "D2"), withoutSongList(plain));
}

// A picture edited in a PNG editor packs from 2.PNG in its place, as the
// GIF giflib encodes; with both 2.GIF and 2.PNG there nothing is written.
TEST(BundleFolderEndToEnd, APictureMayComeBackAsAPng) {
  SKIP_UNDER_WASI(kNoPngInput);
  IndexedImage image{40, 24, Bytes(kPaletteSize), Bytes(40 * 24)};
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    // The cast wraps: i = 52 gives 260, stored as 4. Colour 0 is (0, 5, 10), three different
    // values, so a mix-up of red, green and blue would show.
    image.palette[i] = static_cast<std::uint8_t>(i * 5);
  }
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // i / 40 is the row, so each row has one index: row 0 has 0, row 1 has 9 and row 23 has 207,
    // which still fits a byte.
    image.pixels[i] = static_cast<std::uint8_t>(i / 40 * 9);
  }
  TempDir folder;
  ASSERT_EQ(runBundle(folder.path(), {"sample", "G"}).exitStatus, 0);
  ASSERT_EQ(runBundle(folder.path(), {"unpack", "G", "-o", "W"}).exitStatus, 0);
  const std::map<std::string, Bytes> plain = filesIn(folder / "W");
  // The GIF must go first, because pack refuses a folder that holds a picture in both forms. The
  // PNG's extension is in lower case, which pack must accept too.
  fs::remove(folder / "W" / "2.GIF");
  folder.write("W/2.png", encodeIndexedPng(image));

  const RunResult packed = runBundle(folder.path(), {"pack", "W", "-o", "G2"});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  const std::string png = (fs::path("W") / "2.png").string();
  // Encoded here with the same function to learn the length that the message must state. The
  // message goes to standard error although packing succeeds.
  const Bytes gif = encodeGif87a(image);
  EXPECT_EQ(packed.errors, "bundle: " + png + ": 8-bit indexed, 40 x 24, encoded as a GIF of " +
                               withThousands(std::ssize(gif)) + " bytes\n");
  std::map<std::string, Bytes> unpacked = debundled(folder / "G2", folder / "D2");
  const GifReading reading = readGif(unpacked["2.GIF"]);
  // ASSERT, because the lines below dereference the image, which is not there when reading fails.
  ASSERT_TRUE(reading.image) << reading.fault;
  EXPECT_EQ(reading.image->pixels, image.pixels);
  EXPECT_EQ(reading.image->palette, image.palette);
  // The replaced picture was compared by its pixels and palette, so it is taken out of both maps;
  // everything else must be byte for byte as before.
  unpacked.erase("2.GIF");
  std::map<std::string, Bytes> others = withoutSongList(plain);
  others.erase("2.GIF");
  EXPECT_EQ(unpacked, others);

  folder.write("W/2.GIF", plain.at("2.GIF"));
  // Packs into a fresh name, G3, so that its absence afterwards shows that the refusal came before
  // the output folder was made.
  const RunResult both = runBundle(folder.path(), {"pack", "W", "-o", "G3"});
  EXPECT_EQ(both.exitStatus, 1);
  EXPECT_EQ(both.errors,
            "bundle: W: holds both 2.GIF and 2.png; a picture is packed from one "
            "of them\n");
  EXPECT_FALSE(fs::exists(folder / "G3"));
}

// One run of bundle and all it must give: the output and errors are compared whole, not searched,
// so a changed word in a message fails the case.
struct Case {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string output;
  std::string errors;
};

// Cases run in order in one folder, and those that succeed leave their files for later ones. The
// names are therefore listed anew before each case. Only names are compared: a refused run that
// changed the contents of an existing file would not be noticed here.
void expectCases(const TempDir& folder, std::span<const Case> cases) {
  for (const Case& c : cases) {
    const std::vector<std::string> before = folder.names();
    const RunResult result = runBundle(folder.path(), c.args);
    EXPECT_EQ(result.exitStatus, c.status) << c.what;
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(result.errors, c.errors) << c.what;
    if (c.status != 0) {
      EXPECT_EQ(folder.names(), before) << c.what << ": nothing written";
    }
  }
}

TEST(BundleFolderEndToEnd, TheTrapsAreClosed) {
  TempDir folder;
  folder.write("LF.DAT", textBytes("one\ntwo\n\\\nthree"));
  folder.write("MIXED.DAT", textBytes("one\r\ntwo\n\\\r\nthree"));
  folder.write("INTRO.TUN", textBytes("a"));
  // Where the file system ignores case, this write replaces INTRO.TUN. The expected refusal is the
  // same, since it is about the names and not the contents.
  folder.write("intro.tun", textBytes("b"));
  folder.write("Boss.tun", textBytes("c"));
  const std::string usage = "\nTry 'bundle --help'.\n";
  // Status 1 goes with input that is refused, 2 with a command line that is wrong, which also
  // brings the hint about --help. LF.BND, KEPT.BND, SONGS.BND and BOSS.BND are read again after
  // the table has run.
  const Case cases[] = {
      {"a story of LF line ends",
       {"story", "LF.DAT", "-o", "LF.BND"},
       0,
       "LF.BND: 271 bytes\n",
       "bundle: LF.DAT: its lines end in LF alone; packed as if each were CR LF\n"},
      {"a story that mixes line ends",
       {"story", "MIXED.DAT"},
       1,
       "",
       "bundle: MIXED.DAT: line 2 ends in LF alone, line 1 in CR LF; give all lines one line end "
       "(or --keep-lf to keep each LF alone as a byte of the story)\n"},
      {"the mix kept",
       {"story", "MIXED.DAT", "--keep-lf", "-o", "KEPT.BND"},
       0,
       "KEPT.BND: 271 bytes\n",
       ""},
      {"songs that are one file on DOS",
       {"songs", "INTRO.TUN", "intro.tun"},
       1,
       "",
       "bundle: intro.tun: is the same song as INTRO.TUN: debundle writes both to INTRO.TUN, "
       "names in any case being one file\n"},
      {"songs without files", {"songs"}, 2, "", "bundle: usage: bundle songs FILE.TUN..." + usage},
      {"sounds without files",
       {"sounds", "-o", "S.BND"},
       2,
       "",
       "bundle: usage: bundle sounds FILE.WAV..." + usage},
      {"an empty archive asked for", {"songs", "--empty"}, 0, "SONGS.BND: 2 bytes\n", ""},
      {"--empty with files",
       {"sounds", "--empty", "A.WAV"},
       2,
       "",
       "bundle: --empty takes no files" + usage},
      {"a song name stored upper case",
       {"songs", "Boss.tun", "-o", "BOSS.BND"},
       0,
       "BOSS.BND: 15 bytes\n",
       ""},
  };
  expectCases(folder, cases);
  // Two bytes of count, 1; eight of name, BOSS filled up with zeros and without its extension;
  // four holding 14, the position where the song starts (2 + 8 + 4); then the song's one byte.
  // That makes the 15 bytes reported above.
  EXPECT_EQ(folder.read("BOSS.BND"),
            (Bytes{1, 0, 'B', 'O', 'S', 'S', 0, 0, 0, 0, 14, 0, 0, 0, 'c'}));
  // debundle unpacks the LF story as CR LF, the kept mix as it was.
  fs::create_directory(folder / "D");
  // debundle takes no file name, only the word story, so each archive is put in D as STORY.BND.
  // The second replaces the first, which is why STORY.DAT is checked between the runs.
  folder.write("D/STORY.BND", folder.read("LF.BND"));
  EXPECT_EQ(runRedirected(folder / "D", {"story"}).exitStatus, 0);
  EXPECT_EQ(folder.read("D/STORY.DAT"), textBytes("one\r\ntwo\r\n\\\r\nthree"));
  folder.write("D/STORY.BND", folder.read("KEPT.BND"));
  EXPECT_EQ(runRedirected(folder / "D", {"story"}).exitStatus, 0);
  EXPECT_EQ(folder.read("D/STORY.DAT"), folder.read("MIXED.DAT"));
  // No -o was given with --empty, so the archive took its default name. Its two bytes are a count
  // of zero.
  EXPECT_EQ(folder.read("SONGS.BND"), (Bytes{0, 0}));
}

// Every refusal names the file and says why in words, and writes nothing.
TEST(BundleFolderEndToEnd, RefusalsSayWhy) {
  TempDir folder;
  folder.write("STORY.DAT", textBytes("hi"));
  fs::create_directory(folder / "DIR");
  // Built through fs::path because the message repeats the path with the platform's own separator.
  const std::string nodir = (fs::path("nodir") / "S.BND").string();
  const Case cases[] = {
      {"no such file", {"story", "NONE.DAT"}, 1, "", "bundle: NONE.DAT: no such file\n"},
      {"a folder", {"story", "DIR"}, 1, "", "bundle: DIR: is a folder\n"},
      {"-o into a folder that is not there",
       {"story", "STORY.DAT", "-o", nodir},
       1,
       "",
       "bundle: " + nodir + ": cannot be written: the folder nodir does not exist\n"},
      {"unpack from no folder", {"unpack", "nodir"}, 1, "", "bundle: nodir: no such folder\n"},
      {"pack from a file", {"pack", "STORY.DAT"}, 1, "", "bundle: STORY.DAT: is not a folder\n"},
      {"check of no file", {"check", "SONGS.BND"}, 1, "", "bundle: SONGS.BND: no such file\n"},
  };
  expectCases(folder, cases);
  // Kept out of the table above so that a build without PNG input skips this case alone. DIR is
  // empty, hence the refusal for lack of a WALLS or BOARDS folder.
  if (!skipCaseUnderWasi("pack --dither", kNoPngInput)) {
    const Case dither[] = {
        {"--dither for a folder without images",
         {"pack", "DIR", "--dither"},
         1,
         "",
         "bundle: DIR: holds no folder WALLS or BOARDS of PNG images for --palette or --dither\n"},
    };
    expectCases(folder, dither);
  }
}

#ifndef _WIN32
TEST(BundleFolderEndToEnd, AFileThatMayNotBeReadSaysSo) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir folder;
  folder.write("STORY.DAT", textBytes("hi"));
  // Takes the owner's own right to read as well, which stops any user but root; hence the skip
  // above.
  fs::permissions(folder / "STORY.DAT", fs::perms::none);
  const Case cases[] = {{"permission denied",
                         {"story", "STORY.DAT"},
                         1,
                         "",
                         "bundle: STORY.DAT: permission denied\n"}};
  expectCases(folder, cases);
}
#endif

}  // namespace
}  // namespace debundle
