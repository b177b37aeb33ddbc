/*
 * Computes the plain sample files from fixed seeds and formulas and packs them into archives.
 * samplePlainFiles maps a kind to its files, sampleArchive hands those to packArchive, and
 * sampleArchives repeats this for each entry of kArchives. A change to a generator here thus
 * changes the archive of its kind as well.
 */
#include "bundle/sample_set.h"

#include "bundle/archive_packer.h"
#include "bundle/gif_codec.h"
#include "bundle/sample_images.h"
#include "convert/sound_extractor.h"

namespace debundle {
namespace {

InputFile imageFile(std::string name, const WallBoardVariant& variant, unsigned firstSeed) {
  Bytes dat(static_cast<std::size_t>(variant.outputHeader), 0);
  // Only the first archiveHeader bytes get the pattern and the rest of the header stays zero, so
  // archiveHeader must not exceed outputHeader. The cast keeps the low 8 bits: byte 7 is 259 - 256
  // = 3.
  for (int i = 0; i < variant.archiveHeader; ++i)
    dat[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37);
  for (int j = 0; j < variant.blockCount; ++j) {
    const Image image = tiledImage(firstSeed + static_cast<unsigned>(j));
    dat.insert(dat.end(), image.begin(), image.end());
  }
  return {std::move(name), std::move(dat)};
}

// A tune of notes and durations: a rising and falling line per song.
Bytes tune(int seed, int notes) {
  Bytes bytes;
  for (int i = 0; i < notes; ++i) {
    // Notes stay within 40 to 63 and durations within 1 to 4. Song 1 opens with note 45 and
    // duration 2.
    bytes.push_back(static_cast<std::uint8_t>(40 + (seed * 5 + i * 3) % 24));  // note
    bytes.push_back(static_cast<std::uint8_t>(1 + (i + seed) % 4));            // duration
  }
  return bytes;
}

// Sound j: a triangle wave whose period and length depend on j, unsigned
// 8-bit samples around 128.
Bytes soundSamples(int j) {
  const int period = 12 + 3 * j;
  const int length = 800 + 40 * j;
  Bytes samples;
  for (int i = 0; i < length; ++i) {
    const int phase = i % period;
    const int rise = phase < period / 2 ? phase : period - phase;
    // The wave fades out linearly over its length. For j = 0 the first sample is 128 - 100 = 28,
    // and the peak at i = 6 is 128 - 99 + 4 * 99 * 6 / 12 = 227. Odd periods peak a little higher,
    // at 240 for j = 1, still within a byte.
    const int amplitude = 100 * (length - i) / length;
    samples.push_back(static_cast<std::uint8_t>(128 - amplitude + 4 * amplitude * rise / period));
  }
  return samples;
}

IndexedImage pattern(int width, int height, int kind) {
  IndexedImage picture{width, height, Bytes(kPaletteSize), {}};
  for (int c = 0; c < 256; ++c) {
    // Red equals the index, so no two entries share a colour, whatever the kind does to blue.
    picture.palette[static_cast<std::size_t>(3 * c)] = static_cast<std::uint8_t>(c);
    picture.palette[static_cast<std::size_t>(3 * c + 1)] = static_cast<std::uint8_t>(255 - c);
    picture.palette[static_cast<std::size_t>(3 * c + 2)] = static_cast<std::uint8_t>(c * kind);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Values past 255 keep their low 8 bits: x = y = 255 gives 65,025 / 16 = 4,064, stored as
      // 224.
      picture.pixels.push_back(static_cast<std::uint8_t>((x ^ y) * kind + x * y / 16));
    }
  }
  return picture;
}

}  // namespace

InputFile sampleWalls() {
  return imageFile(std::string(kWalls.outputName), kWalls, 0);
}

InputFile sampleBoards() {
  // Seeds from 1000 up lie past those of the walls, so the two files share no seed.
  return imageFile(std::string(kBoards.outputName), kBoards, 1000);
}

InputFile sampleStory() {
  const std::string_view text =
      "The lights went out over the city.\r\nOnly the tower still hummed.\r\n"
      "\\\r\n"
      "You climb the first stair.\r\nSomething above you moves.\r\n"
      "\\\r\n"
      "A door, a key, a choice.\r\n"
      "\\\r\n"
      "The end, for now.";
  return {std::string(kStoryOutputName), Bytes(text.begin(), text.end())};
}

std::vector<InputFile> sampleSongs() {
  return {{"INTRO.TUN", tune(1, 64)},
          {"CAVE.TUN", tune(2, 96)},
          {"BOSS.TUN", tune(3, 128)},
          {"FINALE.TUN", tune(4, 80)}};
}

std::vector<InputFile> sampleSounds() {
  std::vector<InputFile> sounds;
  for (std::size_t j = 0; j < kSoundNames.size(); ++j) {
    // Each file is named after its place in kSoundNames, so packSounds finds the same position by
    // name as by order and no gap.
    sounds.push_back({soundFileName(kSoundNames[j]), waveFile(soundSamples(static_cast<int>(j)))});
  }
  return sounds;
}

std::vector<InputFile> samplePictures() {
  return {{"1.GIF", encodeGif87a(pattern(64, 64, 1))},
          {"2.GIF", encodeGif87a(pattern(80, 64, 2))},
          {"3.GIF", encodeGif87a(pattern(256, 256, 3))}};
}

std::vector<InputFile> samplePlainFiles(ArchiveKind kind) {
  // Without a default case a compiler can warn of a kind left out here; the return at the end
  // serves a value that matches no case.
  switch (kind) {
    case ArchiveKind::Walls:
      return {sampleWalls()};
    case ArchiveKind::Boards:
      return {sampleBoards()};
    case ArchiveKind::Story:
      return {sampleStory()};
    case ArchiveKind::Songs:
      return sampleSongs();
    case ArchiveKind::Sounds:
      return sampleSounds();
    case ArchiveKind::Tanvo:
      return samplePictures();
  }
  return {};
}

InputFile sampleArchive(ArchiveKind kind) {
  return {std::string(knownArchive(kind).archiveName), packArchive(kind, samplePlainFiles(kind))};
}

std::vector<InputFile> sampleArchives() {
  std::vector<InputFile> archives;
  for (const KnownArchive& archive : kArchives) archives.push_back(sampleArchive(archive.kind));
  return archives;
}

}  // namespace debundle
