// bundle replace and bundle diff as a modder runs them: the real bundle and
// debundle executables in temporary folders, their files compared byte for
// byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "bundle/gif_codec.h"
#include "bundle/png_writer.h"
#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "convert/archive_registry.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/palette_images.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;
using Files = std::map<std::string, Bytes>;

// What debundle writes from `archive`, run on it alone in a new folder.
Files debundled(const KnownArchive& archive, const Bytes& bytes) {
  TempDir folder;
  folder.write(std::string(archive.archiveName), bytes);
  const RunResult result = runRedirected(folder.path(), {std::string(archive.word)});
  EXPECT_EQ(result.exitStatus, 0) << archive.word << result.output;
  Files files;
  for (const std::string& name : folder.names()) {
    if (name != archive.archiveName) files[name] = folder.read(name);
  }
  return files;
}

// Unpack, change one entry of each kind in place, unpack again: the
// changed file is as given, every other one byte-identical.
TEST(ReplaceEndToEnd, OneEntryOfEachKindInPlace) {
  const Bytes image = stripedImage(3);
  const InputFile wav = samplePlainFiles(ArchiveKind::Sounds).back();
  const InputFile gif = samplePictures().front();
  Bytes unpacked2 = samplePictures()[1].bytes;  // 2.GIF as unpack writes it
  unpacked2.resize(8258, 0);
  const struct {
    ArchiveKind kind;
    std::string entry;
    Bytes given;
    std::function<void(Files&)> expect;  // what the change does to the files
  } cases[] = {
      {ArchiveKind::Walls, "447", image,
       [&](Files& files) {
         std::copy(image.begin(), image.end(), files["WALLS.DAT"].end() - 4096);
       }},
      {ArchiveKind::Boards, "0", image,
       [&](Files& files) { std::copy(image.begin(), image.end(), files["BOARDS.DAT"].begin()); }},
      {ArchiveKind::Story, "0", textBytes("Once\r\n"),
       [](Files& files) {
         Bytes& story = files["STORY.DAT"];
         const Bytes separator = textBytes("\\\r\n");
         const auto end =
             std::search(story.begin(), story.end(), separator.begin(), separator.end());
         story.erase(story.begin(), end);
         const Bytes once = textBytes("Once\r\n");
         story.insert(story.begin(), once.begin(), once.end());
       }},
      {ArchiveKind::Songs, "intro", textBytes("a new tune"),
       [](Files& files) { files["INTRO.TUN"] = textBytes("a new tune"); }},
      {ArchiveKind::Sounds, "batdie", wav.bytes,
       [&](Files& files) { files["BATDIE.WAV"] = wav.bytes; }},
      {ArchiveKind::Tanvo, "3", gif.bytes,
       [&](Files& files) {
         Bytes picture = gif.bytes;
         picture.resize(files["3.GIF"].size(), 0);
         std::copy_n("GIF87a", 6, picture.begin());
         files["3.GIF"] = picture;
       }},
      // Too long for picture 1 by its zeros, which go.
      {ArchiveKind::Tanvo, "1", unpacked2,
       [&](Files& files) {
         Bytes picture = unpacked2;
         picture.resize(7649);
         files["1.GIF"] = picture;
       }},
  };
  for (const auto& c : cases) {
    const KnownArchive& archive = knownArchive(c.kind);
    const std::string name(archive.archiveName);
    TempDir folder;
    folder.write(name, sampleArchive(c.kind).bytes);
    folder.write("NEW.IN", c.given);
    Files expected = debundled(archive, folder.read(name));
    c.expect(expected);
    const RunResult result = runBundle(folder.path(), {"replace", name, c.entry + "=NEW.IN"});
    EXPECT_EQ(result.exitStatus, 0) << name << result.errors;
    EXPECT_EQ(result.output,
              name + ": " + withThousands(std::ssize(folder.read(name))) + " bytes\n");
    std::vector<std::string> names{"NEW.IN", name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder.names(), names);
    EXPECT_EQ(debundled(archive, folder.read(name)), expected) << name;
  }
}

// A picture that giflib cannot read, or one too large for its place, is
// refused and nothing is written.
TEST(ReplaceEndToEnd, APictureRefusedChangesNothing) {
  const Bytes gif = samplePictures()[2].bytes;  // 59,993 bytes
  const struct {
    Bytes given;
    std::string errors;
  } cases[] = {
      {{},
       "bundle: NEW.GIF: is not a GIF that giflib reads: it ends early, after 0 bytes (giflib: "
       "Failed to read from given file)\n"},
      {Bytes(gif.begin(), gif.begin() + 2000),
       "bundle: NEW.GIF: is not a GIF that giflib reads: it ends early, after 2,000 bytes "
       "(giflib: Failed to read from given file)\n"},
      {gif, "bundle: NEW.GIF: is 59,993 bytes, 51,735 bytes more than picture 2 holds (8,258)\n"},
  };
  for (const auto& c : cases) {
    TempDir folder;
    const Bytes archive = sampleArchive(ArchiveKind::Tanvo).bytes;
    folder.write("TANVO.BND", archive);
    folder.write("NEW.GIF", c.given);
    const RunResult result = runBundle(folder.path(), {"replace", "TANVO.BND", "2=NEW.GIF"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"NEW.GIF", "TANVO.BND"}));
    EXPECT_EQ(folder.read("TANVO.BND"), archive);
  }
}

// A PNG for a picture goes in as the GIF that giflib encodes from it, with
// the PNG's indices and palette; one whose GIF does not fit is refused with
// the GIF's size, and nothing is written.
TEST(ReplaceEndToEnd, APictureFromAPngIsTheGifGiflibEncodes) {
  IndexedImage image{40, 24, Bytes(768), Bytes(40 * 24)};
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    image.palette[i] = static_cast<std::uint8_t>(i * 7);
  }
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>(i % 256);  // every index, up to 255
  }
  const Bytes gif = encodeGif87a(image);
  TempDir folder;
  const Bytes archive = sampleArchive(ArchiveKind::Tanvo).bytes;
  folder.write("TANVO.BND", archive);
  folder.write("NEW.PNG", encodeIndexedPng(image));
  const RunResult result = runBundle(folder.path(), {"replace", "TANVO.BND", "1=NEW.PNG"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "bundle: NEW.PNG: 8-bit indexed, 40 x 24, encoded as a GIF of " +
                               withThousands(std::ssize(gif)) + " bytes\n");
  Files files = debundled(knownArchive(ArchiveKind::Tanvo), folder.read("TANVO.BND"));
  const GifReading reading = readGif(files["1.GIF"]);
  ASSERT_TRUE(reading.image) << reading.fault;
  EXPECT_EQ(reading.image->width, 40);
  EXPECT_EQ(reading.image->height, 24);
  EXPECT_EQ(reading.image->pixels, image.pixels);
  EXPECT_EQ(reading.image->palette, image.palette);

  // 128 x 128 pixels of noise in many colours: too large a GIF for picture 1.
  Bytes noise(128 * 128 * 3);
  std::uint32_t state = 1;
  for (std::uint8_t& v : noise)
    v = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 16);
  const Bytes noiseGif = encodeGif87a(indexColours(128, 128, noise));
  folder.write("TANVO.BND", archive);
  folder.write("NEW.PNG", rgbPngFile(128, 128, noise));
  const RunResult refused = runBundle(folder.path(), {"replace", "TANVO.BND", "1=NEW.PNG"});
  const std::int64_t size = std::ssize(noiseGif);
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.errors,
            "bundle: NEW.PNG: 8-bit RGB, 128 x 128, encoded as a GIF of " + withThousands(size) +
                " bytes\nbundle: NEW.PNG encoded as a GIF: is " + withThousands(size) + " bytes, " +
                withThousands(size - 7649) + " bytes more than picture 1 holds (7,649)\n");
  EXPECT_EQ(folder.read("TANVO.BND"), archive);
}

// A record written with LF line ends goes in as the story command packs a
// story: each LF read as CR LF and said so, or with --keep-lf kept a byte.
TEST(ReplaceEndToEnd, ARecordOfLfLineEndsIsReadAsTheStoryIs) {
  const struct {
    std::vector<std::string> extra;
    std::string stored;  // the record as debundle writes it
    std::string notes;
  } cases[] = {
      {{},
       "Once\r\nupon\r\n",
       "bundle: NEW.TXT: its lines end in LF alone; packed as if each were CR LF\n"},
      {{"--keep-lf"}, "Once\nupon\n", ""},
  };
  for (const auto& c : cases) {
    TempDir folder;
    folder.write("STORY.BND", sampleArchive(ArchiveKind::Story).bytes);
    folder.write("NEW.TXT", textBytes("Once\nupon\n"));
    std::vector<std::string> args{"replace", "STORY.BND", "0=NEW.TXT"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult result = runBundle(folder.path(), args);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, c.notes);
    const Bytes story =
        debundled(knownArchive(ArchiveKind::Story), folder.read("STORY.BND"))["STORY.DAT"];
    const Bytes expected = textBytes(c.stored + "\\\r\n");
    ASSERT_GE(story.size(), expected.size());
    EXPECT_EQ(Bytes(story.begin(), story.begin() + std::ssize(expected)), expected);
  }
}

// With -o the archive stays as it was, and an existing OUT needs --force.
TEST(ReplaceEndToEnd, WritesToAnotherFile) {
  TempDir folder;
  const Bytes songs = sampleArchive(ArchiveKind::Songs).bytes;
  folder.write("SONGS.BND", songs);
  folder.write("NEW.TUN", textBytes("tune"));
  const RunResult made =
      runBundle(folder.path(), {"replace", "SONGS.BND", "--add", "NEW.TUN", "--remove", "boss",
                                "--rename", "cave=grotto", "-o", "OUT.BND"});
  EXPECT_EQ(made.exitStatus, 0) << made.errors;
  EXPECT_EQ(folder.read("SONGS.BND"), songs);
  const RunResult listed = runBundle(folder.path(), {"diff", "SONGS.BND", "OUT.BND"});
  EXPECT_EQ(listed.exitStatus, 1);
  EXPECT_EQ(listed.output,
            "SONGS.BND: CAVE.TUN renamed to GROTTO.TUN\n"
            "SONGS.BND: BOSS.TUN removed\n"
            "SONGS.BND: NEW.TUN added\n");
  const Bytes out = folder.read("OUT.BND");
  const RunResult kept =
      runBundle(folder.path(), {"replace", "SONGS.BND", "intro=NEW.TUN", "-o", "OUT.BND"});
  EXPECT_EQ(kept.exitStatus, 1);
  EXPECT_EQ(kept.errors, "bundle: OUT.BND: exists; give --force to replace it\n");
  EXPECT_EQ(folder.read("OUT.BND"), out);
  EXPECT_EQ(runBundle(folder.path(),
                      {"replace", "SONGS.BND", "intro=NEW.TUN", "-o", "OUT.BND", "--force"})
                .exitStatus,
            0);
  EXPECT_NE(folder.read("OUT.BND"), out);
}

// Every refusal leaves the folder as it was: no archive changed, no new
// file beside it.
TEST(ReplaceEndToEnd, RefusalsWriteNothing) {
  TempDir folder;
  for (const KnownArchive& archive : kArchives) {
    folder.write(std::string(archive.archiveName), sampleArchive(archive.kind).bytes);
  }
  folder.write("I.RAW", runImage(5));
  folder.write("Intro.tun", textBytes("x"));
  const std::vector<std::string> names = folder.names();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string errors;
  } cases[] = {
      {{"replace", "WALLS.BND", "448=I.RAW"},
       1,
       "bundle: WALLS.BND: has no image 448; its images are 0 to 447\n"},
      {{"replace", "BOARDS.BND", "3=MISSING.RAW"}, 1, "bundle: MISSING.RAW: no such file\n"},
      {{"replace", "SONGS.BND", "intro=I.RAW", "--dither"},
       1,
       "bundle: SONGS.BND: holds no images for --palette or --dither\n"},
      {{"replace", "BOARDS.BND", "3=WALLS.BND"},
       1,
       "bundle: WALLS.BND: is 366,169 bytes long; an image is exactly 4,096\n"},
      {{"replace", "SONGS.BND", "--add", "Intro.tun"},
       1,
       "bundle: SONGS.BND: would hold two songs named INTRO.TUN (names in any case are one "
       "file on DOS)\n"},
      {{"replace", "SONGS.BND", "--rename", "boss"},
       2,
       "bundle: \"boss\" is not OLD=NEW\nTry 'bundle --help'.\n"},
      {{"replace", "WALLS.BND", "5"}, 2, "bundle: \"5\" is not ENTRY=FILE\nTry 'bundle --help'.\n"},
      {{"replace", "WALLS.BND", "=I.RAW"},
       2,
       "bundle: \"=I.RAW\" is not ENTRY=FILE\nTry 'bundle --help'.\n"},
      {{"replace", "WALLS.BND"},
       2,
       "bundle: replace needs ENTRY=FILE, or for songs --add, --remove or --rename\nTry 'bundle "
       "--help'.\n"},
      {{"replace"},
       2,
       "bundle: usage: bundle replace ARCHIVE ENTRY=FILE...\nTry 'bundle --help'.\n"},
      {{"replace", "STORY.BND", "--remove", "x"},
       1,
       "bundle: STORY.BND: is not a songs archive: --add, --remove and --rename are for songs\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = runBundle(folder.path(), c.args);
    EXPECT_EQ(result.exitStatus, c.status) << c.errors;
    EXPECT_EQ(result.output, "") << c.errors;
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(folder.names(), names) << c.errors;
  }
  for (const KnownArchive& archive : kArchives) {
    EXPECT_EQ(folder.read(std::string(archive.archiveName)), sampleArchive(archive.kind).bytes);
  }
}

// The new archive goes to a file of its own first: when the disk is full,
// the archive stays as it was and nothing is left beside it.
TEST(ReplaceEndToEnd, AFullDiskLeavesTheArchiveAsItWas) {
  NEEDS_FILE_SIZE_LIMIT();
  TempDir folder;
  const Bytes walls = sampleArchive(ArchiveKind::Walls).bytes;
  folder.write("WALLS.BND", walls);
  folder.write("I.RAW", runImage(5));
  const RunResult result = runBundle(folder.path(), {"replace", "WALLS.BND", "9=I.RAW"}, 100000);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors, "bundle: WALLS.BND: no space left\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"I.RAW", "WALLS.BND"}));
  EXPECT_EQ(folder.read("WALLS.BND"), walls);
}

// diff: 0 when equal, 1 with a line per difference, 2 on error; two game
// folders whose archives are named in any case.
TEST(DiffEndToEnd, ExitStatusAndLines) {
  TempDir folder;
  std::filesystem::create_directories(folder / "old");
  std::filesystem::create_directories(folder / "new");
  std::filesystem::create_directories(folder / "bad");
  for (const KnownArchive& archive : kArchives) {
    const std::string name(archive.archiveName);
    folder.write("old/" + name, sampleArchive(archive.kind).bytes);
    // The new folder names the walls in lower case, and lacks the pictures.
    if (archive.kind == ArchiveKind::Walls) {
      folder.write("new/walls.bnd", sampleArchive(archive.kind).bytes);
    } else if (archive.kind != ArchiveKind::Tanvo) {
      folder.write("new/" + name, sampleArchive(archive.kind).bytes);
    }
  }
  folder.write("I.RAW", runImage(5));
  // "con" is a device name, which debundle refuses to write.
  folder.write("bad/SONGS.BND", songArchive(2, {{"intro", 26}, {"con", 29}}, "abcdefg"));
  const RunResult equal = runBundle(folder.path(), {"diff", "old/WALLS.BND", "new/walls.bnd"});
  EXPECT_EQ(equal.exitStatus, 0) << equal.errors;
  EXPECT_EQ(equal.output, "");
  ASSERT_EQ(
      runBundle(folder.path(), {"replace", "new/walls.bnd", "9=I.RAW", "12=I.RAW"}).exitStatus, 0);
  const RunResult differ = runBundle(folder.path(), {"diff", "old/WALLS.BND", "new/walls.bnd"});
  EXPECT_EQ(differ.exitStatus, 1);
  EXPECT_EQ(differ.output, "WALLS.BND: image 9 changed\nWALLS.BND: image 12 changed\n");
  const RunResult folders = runBundle(folder.path(), {"diff", "old", "new"});
  EXPECT_EQ(folders.exitStatus, 1);
  EXPECT_EQ(folders.output,
            "WALLS.BND: image 9 changed\nWALLS.BND: image 12 changed\nTANVO.BND: only in old\n");
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } errors[] = {
      {{"diff", "old/WALLS.BND", "MISSING.BND"}, "bundle: MISSING.BND: no such file\n"},
      {{"diff", "old/WALLS.BND", "old/SONGS.BND"},
       "bundle: old/SONGS.BND: is not of the kind of old/WALLS.BND\n"},
      {{"diff", "old", "I.RAW"}, "bundle: I.RAW: is not a folder, as old is\n"},
      {{"diff", "I.RAW", "old"}, "bundle: old: is a folder, and I.RAW is not\n"},
      {{"diff", "old/WALLS.BND"}, "bundle: usage: bundle diff A B\nTry 'bundle --help'.\n"},
      {{"diff", "old/SONGS.BND", "bad/SONGS.BND"},
       "bundle: bad/SONGS.BND: debundle stops: Bad file name in module DEBUNDL  at address "
       "PPPP:PPPP\n"},
  };
  for (const auto& e : errors) {
    const RunResult result = runBundle(folder.path(), e.args);
    EXPECT_EQ(result.exitStatus, 2) << e.errors;
    EXPECT_EQ(result.output, "") << e.errors;
    EXPECT_EQ(withoutPlaces(result.errors), e.errors);
  }
}

}  // namespace
}  // namespace debundle
