// Every packer against the converter that undoes it: debundle(bundle(x))
// gives x back, byte for byte except where a format keeps less, and every
// input that no archive could hold is refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "base/ascii.h"
#include "bundle/archive_entries.h"
#include "bundle/archive_packer.h"
#include "bundle/image_files.h"
#include "bundle/picture_packer.h"
#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "bundle/song_packer.h"
#include "bundle/sound_packer.h"
#include "bundle/story_packer.h"
#include "bundle/wall_board_packer.h"
#include "convert/picture_extractor.h"
#include "convert/song_splitter.h"
#include "convert/sound_extractor.h"
#include "convert/story_converter.h"
#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// The converter run on the archive alone; its host then holds the outputs.
MemoryHost unpack(const std::string& archiveName, const Bytes& archive,
                  void (*convert)(Conversion&)) {
  // The host keeps the archive beside the outputs, which is why the song and sound tests below
  // count one file more than they packed. A failed conversion is reported here with the archive's
  // name, and the host is returned all the same, so the byte comparisons still run.
  ConversionRun run;
  run.host.addFile(archiveName, archive);
  const auto failure = run.run(convert);
  EXPECT_EQ(failure, std::nullopt) << archiveName;
  return run.host;
}

// Inputs that no archive of the kind could hold, and the refusal each gets.
struct Refusal {
  const char* what;
  ArchiveKind kind;
  std::vector<InputFile> files;
  std::string message;
  SoundReading sounds{};
};

// Messages are compared whole, so the file they name and the way they write numbers count too.
void expectRefusals(std::span<const Refusal> refusals) {
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(refusalOf([&] { packArchive(refusal.kind, refusal.files, refusal.sounds); }),
              refusal.message)
        << refusal.what;
  }
}

// Joins images into the layout of a .DAT file: `header` zero bytes, then the images end to end.
// Walls pass 1,024, which with 448 images of 4,096 bytes makes 1,836,032; boards pass 0, and 60
// images make 245,760.
Bytes images(const std::vector<Image>& list, std::size_t header) {
  Bytes dat(header, 0);
  for (const Image& image : list) dat.insert(dat.end(), image.begin(), image.end());
  return dat;
}

TEST(WallBoardPacker, UnpacksToTheImagesItPacked) {
  // Noise made with 8 must still fit a block each time; the refusal test below makes its noise
  // with 256 and gets an image that does not fit.
  std::vector<Image> noisy, blank(448, runImage(0));
  for (unsigned j = 0; j < 448; ++j) noisy.push_back(noiseImage(j, 8));
  Bytes header = images(blank, 1024);
  // The archive holds only the first 448 bytes of the header, so the rest stay zero. The values
  // wrap: 255 at byte 0, 0 at byte 255, 255 again at byte 256.
  for (std::size_t i = 0; i < 448; ++i) header[i] = static_cast<std::uint8_t>(255 - i);
  const InputFile walls[] = {sampleWalls(),
                             {"BLANK.DAT", images(blank, 1024)},
                             {"NOISY.DAT", images(noisy, 1024)},
                             {"HEADER.DAT", header}};
  for (const InputFile& dat : walls) {
    const MemoryHost host = unpack("WALLS.BND", packWallsOrBoards(dat, kWalls), convertWalls);
    EXPECT_EQ(host.bytesOf("WALLS.DAT"), dat.bytes) << dat.name;
  }
  const InputFile boards[] = {sampleBoards(),
                              {"NOISY.DAT", images({noisy.begin(), noisy.begin() + 60}, 0)}};
  for (const InputFile& dat : boards) {
    const MemoryHost host = unpack("BOARDS.BND", packWallsOrBoards(dat, kBoards), convertBoards);
    EXPECT_EQ(host.bytesOf("BOARDS.DAT"), dat.bytes) << dat.name;
  }
}

// A .DAT file cut into its header (walls only) and its images, one file
// each, named as bundle export names them.
std::vector<InputFile> partsOf(const Bytes& dat, const WallBoardVariant& variant) {
  std::vector<InputFile> parts;
  const auto at = [&](std::int64_t offset) { return dat.begin() + offset; };
  // The header comes first when there is one, so wall image j sits at index j + 1 and board image
  // j at index j.
  if (variant.outputHeader > 0) {
    parts.push_back({"header.bin", Bytes(at(0), at(variant.outputHeader))});
  }
  for (int j = 0; j < variant.blockCount; ++j) {
    const std::int64_t start = variant.outputHeader + std::int64_t{j} * kImageSize;
    parts.push_back({imageFileName(j), Bytes(at(start), at(start + kImageSize))});
  }
  return parts;
}

// The header and images one file each pack as the .DAT file does.
TEST(WallBoardPacker, PacksTheImagesOneFileEachAsTheirDatFile) {
  for (const InputFile& dat : {sampleWalls(), sampleBoards()}) {
    const ArchiveKind kind = knownFile(dat.name).kind;
    const WallBoardVariant& variant = wallBoardVariant(kind);
    // Compares the archives themselves, not what they unpack to, so both ways in must give the
    // same bytes.
    EXPECT_EQ(packArchive(kind, partsOf(dat.bytes, variant)), packWallsOrBoards(dat, variant))
        << dat.name;
  }
}

TEST(WallBoardPacker, RefusesImagesNoArchiveHolds) {
  Bytes padded = sampleWalls().bytes;
  padded[1000] = 1;
  // Only image 5, from byte 20,480, becomes noise; the other 59 compress, so the message has to
  // name the right image among good ones.
  Bytes incompressible = images(std::vector<Image>(60, runImage(1)), 0);
  const Image noise = noiseImage(3, 256);
  std::copy(noise.begin(), noise.end(), incompressible.begin() + 5 * 4096);
  // Asks the encoder how many bytes of the noise its codes cover, so the expected text follows
  // encodeBlock instead of fixing a number.
  const std::string held = withThousands(static_cast<std::int64_t>(encodeBlock(noise).consumed));
  const Refusal refusals[] = {
      {"walls one byte short",
       ArchiveKind::Walls,
       {{"W.DAT", Bytes(1836031)}},
       "W.DAT: is 1,836,031 bytes long; it must be exactly 1,836,032"},
      {"boards one byte long",
       ArchiveKind::Boards,
       {{"B.DAT", Bytes(245761)}},
       "B.DAT: is 245,761 bytes long; it must be exactly 245,760"},
      {"bytes in the walls' padding",
       ArchiveKind::Walls,
       {{"W.DAT", padded}},
       "W.DAT: bytes 448 to 1,023 are not all zero, and the archive cannot hold them"},
      {"an image of noise",
       ArchiveKind::Boards,
       {{"B.DAT", incompressible}},
       "B.DAT: image 5 does not fit one block: its codes hold " + held +
           " of its 4,096 bytes; an image compresses when it has fewer distinct runs: longer "
           "runs of one colour, rows that repeat"},
  };
  expectRefusals(refusals);

  // One file an image: each refused by its name.
  const std::vector<InputFile> walls = partsOf(sampleWalls().bytes, kWalls);
  const std::vector<InputFile> boards = partsOf(incompressible, kBoards);
  std::vector<InputFile> shortHeader = walls, longImage = walls, paddedHeader = walls;
  // Entry 0 is header.bin and entry 8 is 007.png, the header having shifted the wall images by
  // one.
  shortHeader[0].bytes.pop_back();
  longImage[8].bytes.push_back(0);
  paddedHeader[0].bytes[1000] = 1;
  const Refusal parts[] = {
      {"a header one byte short", ArchiveKind::Walls, shortHeader,
       "header.bin: is 1,023 bytes long; the header is exactly 1,024"},
      {"an image one byte long", ArchiveKind::Walls, longImage,
       "007.png: is 4,097 bytes long; an image is exactly 4,096"},
      {"bytes in the header's padding", ArchiveKind::Walls, paddedHeader,
       "header.bin: bytes 448 to 1,023 are not all zero, and the archive cannot hold them"},
      {"an image of noise", ArchiveKind::Boards, boards,
       "005.png: image 5 does not fit one block: its codes hold " + held +
           " of its 4,096 bytes; an image compresses when it has fewer distinct runs: longer "
           "runs of one colour, rows that repeat"},
      {"an image missing",
       ArchiveKind::Boards,
       {boards.begin(), boards.end() - 1},
       "BOARDS.BND takes 60 images, not 59 files"},
  };
  expectRefusals(parts);
}

// The largest story the table holds: 127 records of 254 bytes, then a final
// record whose 32,766 bytes and dropped byte fill a whole buffer.
Bytes largestStory() {
  std::mt19937 random(7);
  const auto text = [&](std::size_t size) {
    Bytes bytes(size);
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(random());
      // Without CRs the text also cannot contain the separator (backslash, CR, LF) by chance,
      // which would split a record and change the count of 128.
      if (byte == 13) byte = 14;  // no CR: each would need its LF
    }
    return bytes;
  };
  Bytes story;
  // 254 is the longest equal length that fits. A record takes one byte more than its text, after a
  // table of 256 bytes, so record 127 starts at 256 + 127 x 255 = 32,641, below the limit of
  // 32,766; with 255 bytes of text each it would start at 32,768.
  for (int k = 0; k < 127; ++k) {
    const Bytes record = text(254);
    story.insert(story.end(), record.begin(), record.end());
    appendText(story, "\\\r\n");
  }
  const Bytes last = text(32766);
  story.insert(story.end(), last.begin(), last.end());
  return story;
}

TEST(StoryPacker, UnpacksToTheStoryItPacked) {
  // LINES holds bare LFs as well as CR LF pairs, and both must come back unchanged; it is a CR
  // without its LF that the next test sees refused. ONE has no line end at all.
  const InputFile stories[] = {
      {"EMPTY", {}},
      {"ONE", textBytes("H")},
      {"LINES", textBytes("one\r\ntwo\r\n\nthree\n")},
      {"RECORDS", textBytes("a\\\r\n\\\r\nb\r\n\\\r\n")},  // an empty record, a trailing one
      sampleStory(),
      {"LARGEST", largestStory()},
  };
  for (const InputFile& story : stories) {
    const MemoryHost host = unpack("STORY.BND", packStory(story), convertStory);
    EXPECT_EQ(host.bytesOf("STORY.DAT"), story.bytes) << story.name;
  }
}

TEST(StoryPacker, RefusesStoriesTheTableCannotHold) {
  Bytes tooMany;
  // 128 separators make 129 records, because what follows the last one counts as a record even
  // when it is empty.
  for (int k = 0; k < 128; ++k) appendText(tooMany, "x\\\r\n");
  // Record 1 would start after the table of 256 bytes, the 32,601 bytes of text and the one extra
  // byte of record 0: 256 + 32,601 + 1 = 32,858.
  Bytes lateStart(32601, 'x');
  appendText(lateStart, "\\\r\nlate");
  // The last record is counted with its extra byte as well, so 32,767 bytes of text need 32,768,
  // while the 32,766 in largestStory just fit.
  const Refusal refusals[] = {
      {"129 records",
       ArchiveKind::Story,
       {{"S.DAT", tooMany}},
       "S.DAT: holds 129 records; a story holds at most 128"},
      {"a record past the 16-bit offsets",
       ArchiveKind::Story,
       {{"S.DAT", lateStart}},
       "S.DAT: does not fit the story's 16-bit offsets: record 1 would start at byte 32,858, "
       "past 32,766"},
      {"a last record longer than a buffer",
       ArchiveKind::Story,
       {{"S.DAT", Bytes(32767, 'x')}},
       "S.DAT: does not fit the story format: its last record takes 32,768 bytes, past 32,767"},
      {"a CR alone",
       ArchiveKind::Story,
       {{"S.DAT", textBytes("ab\rc")}},
       "S.DAT: the CR at byte 2 is not followed by LF, so no story unpacks to this file"},
  };
  expectRefusals(refusals);
}

TEST(SongPacker, UnpacksToTheSongsItPacked) {
  std::vector<InputFile> many;
  // Song j is j bytes long, from an empty s0 to 64 bytes for s64, so a song unpacked in another's
  // place shows by its size. 65 songs are the most an archive holds.
  for (int j = 0; j < 65; ++j)
    many.push_back({"dir/s" + std::to_string(j) + ".tun", Bytes(j, 'm')});
  const std::vector<InputFile> sets[] = {
      {},
      {{"EMPTY.TUN", {}}},
      {{"a.TUN", textBytes("x")}, {"/abs/EIGHTCHR.tun", Bytes(32767, 7)}},
      sampleSongs(),
      many,
  };
  for (const std::vector<InputFile>& songs : sets) {
    const MemoryHost host = unpack("SONGS.BND", packSongs(songs), splitSongs);
    EXPECT_EQ(host.files.size(), songs.size() + 1);
    for (const InputFile& song : songs) {
      EXPECT_EQ(host.bytesOf(upperCase(baseName(song.name))), song.bytes) << song.name;
    }
  }
}

// The names as debundle writes their files: upper case.
TEST(SongPacker, StoresNamesInUpperCase) {
  // One song gives 1, 0 in front, low byte first, then the name without directory or extension,
  // filled up with zeros: five letters and three zeros.
  const Bytes archive = packSongs(std::vector<InputFile>{{"dir/Intro.tun", textBytes("ab")}});
  EXPECT_EQ(Bytes(archive.begin(), archive.begin() + 2 + kSongNameSize),
            (Bytes{1, 0, 'I', 'N', 'T', 'R', 'O', 0, 0, 0}));
}

TEST(SongPacker, RefusesSongsDebundleWouldNotUnpack) {
  const auto song = [](const char* name) { return std::vector<InputFile>{{name, {}}}; };
  // The 66 songs all share one name, yet the expected message is about their number: the count is
  // checked before duplicates. In the DOS case the third file clashes with the first, and the
  // message opens with the later file and gives the earlier one as the song already there.
  const Refusal refusals[] = {
      {"66 songs", ArchiveKind::Songs, std::vector<InputFile>(66, InputFile{"S.TUN", {}}),
       "S.TUN: is song 66; the archive holds at most 65"},
      {"not a song", ArchiveKind::Songs, song("SONG.MID"), "SONG.MID: is not a .TUN file"},
      {"a name of 9 letters", ArchiveKind::Songs, song("NINELETTR.TUN"),
       "NINELETTR.TUN: the song name \"NINELETTR\" is longer than 8 characters"},
      {"a device", ArchiveKind::Songs, song("con.TUN"),
       "con.TUN: debundle would refuse the song name \"con\" (Bad file name)"},
      {"two dots", ArchiveKind::Songs, song("a.b.TUN"),
       "a.b.TUN: debundle would refuse the song name \"a.b\" (Bad file name)"},
      {"a forbidden character", ArchiveKind::Songs, song("a;b.TUN"),
       "a;b.TUN: debundle would refuse the song name \"a;b\" (Bad file name)"},
      {"no name", ArchiveKind::Songs, song(".TUN"),
       ".TUN: debundle would refuse the song name \"\" (Bad file name)"},
      {"one file on DOS",
       ArchiveKind::Songs,
       {{"INTRO.TUN", {}}, {"b/Boss.tun", {}}, {"a/intro.tun", {}}},
       "a/intro.tun: is the same song as INTRO.TUN: debundle writes both to INTRO.TUN, names in "
       "any case being one file"},
      {"longer than a buffer",
       ArchiveKind::Songs,
       {{"BIG.TUN", Bytes(32768)}},
       "BIG.TUN: is 32,768 bytes long; a song holds at most 32,767"},
  };
  expectRefusals(refusals);
}

TEST(SoundPacker, UnpacksToTheWavesItPacked) {
  std::vector<InputFile> full = sampleSounds();
  full[3].bytes = waveOf(Bytes(32767, 0x80));
  full[4].bytes = waveOf("");
  full[5].name = "MY_OWN.WAV";  // a name of no sound: kept at its place
  const std::vector<InputFile> sets[] = {{}, {{"x.wav", waveOf("\x01\x02\x03")}}, full};
  for (const std::vector<InputFile>& sounds : sets) {
    const MemoryHost host = unpack("SOUNDS.BND", packSounds(sounds, {}), extractSounds);
    EXPECT_EQ(host.files.size(), sounds.size() + 1);
    for (std::size_t j = 0; j < sounds.size(); ++j) {
      // Outputs are named by place, not by input: x.wav, alone in its set, comes back under the
      // first name in kSoundNames.
      EXPECT_EQ(host.bytesOf(soundFileName(kSoundNames[j])), sounds[j].bytes) << j;
    }
  }
}

// Files named after sounds go to their sounds' places whatever the order
// given, as a shell's `*.WAV` gives them; files of other names keep their
// positions among them.
TEST(SoundPacker, PlacesNamedSoundsByTheirNames) {
  const std::vector<InputFile> sounds = sampleSounds();
  std::vector<InputFile> alphabetical = sounds;
  std::sort(alphabetical.begin(), alphabetical.end(),
            [](const InputFile& a, const InputFile& b) { return a.name < b.name; });
  for (InputFile& sound : alphabetical) {
    std::transform(sound.name.begin(), sound.name.end(), sound.name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    sound.name = "dir/" + sound.name;
  }
  EXPECT_EQ(packSounds(alphabetical, {}), packSounds(sounds, {}));
  // BOUNCE.WAV given first, MINE.WAV at position 1 and an unnamed third.
  const std::vector<InputFile> mixed{{"BOUNCE.WAV", sounds[2].bytes},
                                     {"MINE.WAV", sounds[1].bytes},
                                     {"BATDIE.WAV", sounds[0].bytes}};
  // BOUNCE.WAV goes from position 0 to its place 2 and BATDIE.WAV from 2 to 0, while MINE.WAV, the
  // name of no sound, stays at 1 with the bytes of the second sound. The result is the first three
  // sounds in order.
  EXPECT_EQ(packSounds(mixed, {}), packSounds({sounds.begin(), sounds.begin() + 3}, {}));
}

TEST(SoundPacker, ReadsTheSamplesOfAnyChunkLayout) {
  // Built by hand with a LIST chunk ahead of the usual ones, so that the samples start at byte 56
  // instead of 44 and can only be found by walking the chunks.
  Bytes file;
  appendText(file, "RIFF");
  appendInt32(file, 0);  // the size is not relied on
  appendText(file, "WAVE");
  appendText(file, "LIST");
  appendInt32(file, 3);
  appendText(file, "abc");
  file.push_back(0);  // odd chunks are padded
  const Bytes canonical = waveHeaderFields(2);
  // The first 12 bytes, RIFF, size and WAVE, are already written; the rest announces 2 bytes of
  // data, which the "hi" below supplies.
  file.insert(file.end(), canonical.begin() + 12, canonical.end());
  appendText(file, "hi");
  EXPECT_EQ(soundSamples({"W.WAV", file}, {}), textBytes("hi"));
}

// With --exact: only WAV files of the sounds' own form.
TEST(SoundPacker, RefusesWavesOtherThanTheSoundsOwn) {
  const SoundReading kExact{.exact = true};
  // Overwrites one header field of a good one-sample wave, so each case differs from the accepted
  // form in that field alone: 20 is the format, 22 the channels, 24 the rate, 34 the bits a
  // sample.
  const auto withField = [](std::size_t at, std::int32_t value, int size) {
    Bytes file = waveOf("\x01");
    if (size == 2) {
      encodeInt16(&file[at], static_cast<std::int16_t>(value));
    } else {
      encodeInt32(&file[at], value);
    }
    return std::vector<InputFile>{{"F.WAV", file}};
  };
  const Bytes whole = waveOf("\x01");
  Bytes large = waveOf(Bytes(32768));
  // Offset 40 is the size field of the data chunk, set here so that the header announces all
  // 32,768 samples. They last 2.9722 s, one sample over the limit; the expected message rounds
  // this up to 2.98, since to the nearest hundredth it would read like the limit, 2.97.
  encodeInt32(&large[40], 32768);
  std::vector<InputFile> tooMany = sampleSounds();
  tooMany.push_back({"EXTRA.WAV", waveOf("\x01")});
  // Messages count places from 1. MINE.WAV, named after no sound, takes the place of its position:
  // given first it is sound 1, so DEATH.WAV, sound 6, lacks sounds 2 to 5; given second it claims
  // sound 2, which BLOWUP.WAV holds by name. Gaps are refused rather than filled. Cases without
  // kExact are refused in the default reading too.
  const Refusal refusals[] = {
      {"not a wave",
       ArchiveKind::Sounds,
       {{"F.WAV", textBytes("not a wave at all")}},
       "F.WAV: is not a WAV file",
       kExact},
      {"the data chunk's header cut short",
       ArchiveKind::Sounds,
       {{"F.WAV", Bytes(whole.begin(), whole.end() - 5)}},
       "F.WAV: is not a complete WAV file"},
      {"stereo", ArchiveKind::Sounds, withField(22, 2, 2),
       "F.WAV: is not 8-bit mono PCM at 11,025 Hz", kExact},
      {"16-bit", ArchiveKind::Sounds, withField(34, 16, 2),
       "F.WAV: is not 8-bit mono PCM at 11,025 Hz", kExact},
      {"floating point", ArchiveKind::Sounds, withField(20, 3, 2),
       "F.WAV: is not 8-bit mono PCM at 11,025 Hz", kExact},
      {"22,050 Hz", ArchiveKind::Sounds, withField(24, 22050, 4),
       "F.WAV: is not 8-bit mono PCM at 11,025 Hz", kExact},
      {"longer than a buffer",
       ArchiveKind::Sounds,
       {{"F.WAV", large}},
       "F.WAV: lasts 2.98 s; a sound holds at most 2.97 s (32,767 samples at 11,025 Hz)"},
      {"34 sounds", ArchiveKind::Sounds, tooMany, "EXTRA.WAV: is sound 34; debundle names only 33"},
      {"a sound whose places before it are not all given",
       ArchiveKind::Sounds,
       {{"a/bounce.wav", waveOf("\x01")}, {"BATDIE.WAV", waveOf("\x01")}},
       "a/bounce.wav: is sound 3, but sounds before it are missing: BLOWUP.WAV"},
      {"gaps after a sound given by its position",
       ArchiveKind::Sounds,
       {{"MINE.WAV", waveOf("\x01")}, {"DEATH.WAV", waveOf("\x01")}},
       "DEATH.WAV: is sound 6, but sounds before it are missing: BLOWUP.WAV, BOUNCE.WAV, "
       "BULLSEYE.WAV, CLOSDOOR.WAV"},
      {"a sound given twice, in any case",
       ArchiveKind::Sounds,
       {{"a/BATDIE.WAV", waveOf("\x01")}, {"b/batdie.wav", waveOf("\x02")}},
       "b/batdie.wav: is sound 1, BATDIE.WAV, by its name, and so is a/BATDIE.WAV"},
      {"a position that a named sound takes",
       ArchiveKind::Sounds,
       {{"BLOWUP.WAV", waveOf("\x01")}, {"MINE.WAV", waveOf("\x02")}},
       "MINE.WAV: is sound 2, BLOWUP.WAV, by its position, and so is BLOWUP.WAV"},
  };
  expectRefusals(refusals);
}

TEST(PicturePacker, UnpacksToThePicturesPaddedAndSigned) {
  // Each a GIF filling its place, bytes after its trailer and all.
  std::vector<InputFile> exact = samplePictures();
  for (std::size_t i = 0; i < exact.size(); ++i) {
    // Fills the rest of each place with 0x5A, a nonzero byte, so that bytes kept after the trailer
    // can be told from zero padding.
    exact[i].bytes.resize(static_cast<std::size_t>(pictureSize(kPictures[i])), 0x5A);
    std::copy_n("GIF89a", 6, exact[i].bytes.begin());  // comes back as GIF87a
  }
  // 2.GIF as unpack writes it, zeros and all, in picture 1's place: too
  // long, but its GIF fits, and the zeros after the trailer go.
  std::vector<InputFile> moved = samplePictures();
  moved[0] = moved[1];
  // 8,258 is the size of picture 2's place and 7,649 that of picture 1's, so the file is 609 bytes
  // too long until its trailing zeros are dropped.
  moved[0].bytes.resize(8258, 0);
  for (const std::vector<InputFile>& pictures : {samplePictures(), exact, moved}) {
    const MemoryHost host = unpack("TANVO.BND", packPictures(pictures), extractPictures);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      Bytes expected = pictures[i].bytes;
      // The resize works both ways: it pads a short GIF with zeros, and it cuts moved[0] from
      // 8,258 to 7,649 bytes, losing only zeros. The signature is then set to GIF87a whatever the
      // input had.
      expected.resize(static_cast<std::size_t>(pictureSize(kPictures[i])), 0);
      std::copy_n("GIF87a", 6, expected.begin());
      EXPECT_EQ(host.bytesOf(std::to_string(i + 1) + ".GIF"), expected) << i;
    }
  }
}

TEST(PicturePacker, RefusesPicturesThatDoNotFit) {
  const std::vector<InputFile> pictures = samplePictures();
  std::vector<InputFile> tooLong = pictures;
  // The file keeps its own name, so the message says 3.GIF while measuring against picture 2:
  // 59,993 - 8,258 = 51,735 bytes too many.
  tooLong[1] = pictures[2];
  std::vector<InputFile> tooLongPadded = pictures;
  tooLongPadded[0] = pictures[2];
  // The zeros do not count towards the excess: the GIF inside is still 59,993 bytes, and 59,993 -
  // 7,649 = 52,344.
  tooLongPadded[0].bytes.resize(91033, 0);  // as unpack writes 3.GIF
  std::vector<InputFile> notGif = pictures;
  notGif[0].bytes = textBytes("PNG...");
  std::vector<InputFile> truncated = pictures;
  // The first 1,000 bytes keep the signature, so this is refused for ending early, not for being
  // in another format.
  truncated[2].bytes.resize(1000);
  std::vector<InputFile> empty = pictures;
  empty[0].bytes.clear();
  const Refusal refusals[] = {
      {"two pictures",
       ArchiveKind::Tanvo,
       {pictures[0], pictures[1]},
       "tanvo takes exactly three pictures, 1.GIF, 2.GIF and 3.GIF"},
      {"a picture too long for its place", ArchiveKind::Tanvo, tooLong,
       "3.GIF: is 59,993 bytes, 51,735 bytes more than picture 2 holds (8,258)"},
      {"a picture too long for its place without its padding", ArchiveKind::Tanvo, tooLongPadded,
       "3.GIF: holds a GIF of 59,993 bytes, 52,344 bytes more than picture 1 holds (7,649)"},
      {"not a GIF", ArchiveKind::Tanvo, notGif,
       "1.GIF: is not a GIF that giflib reads: Data is not in GIF format"},
      {"a GIF cut short", ArchiveKind::Tanvo, truncated,
       "3.GIF: is not a GIF that giflib reads: it ends early, after 1,000 bytes (giflib: Failed "
       "to read from given file)"},
      {"an empty file", ArchiveKind::Tanvo, empty,
       "1.GIF: is not a GIF that giflib reads: it ends early, after 0 bytes (giflib: Failed to "
       "read from given file)"},
  };
  expectRefusals(refusals);
}

}  // namespace
}  // namespace debundle
