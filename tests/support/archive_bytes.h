// Building archives and the files they unpack to in tests, one builder per
// kind, and a conversion wired to a memory host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/lzw_encoder.h"
#include "bundle/packing.h"
#include "convert/conversion.h"
#include "convert/song_format.h"
#include "convert/sound_format.h"
#include "convert/story_format.h"
#include "convert/wall_board_format.h"
#include "platform/memory_host.h"
#include "shell/console.h"

namespace debundle::testing {

inline Bytes textBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Image j of a test's walls or boards: stripes whose width and colours
// depend on j.
inline Bytes stripedImage(int j) {
  Bytes image(kImageSize);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>((i / static_cast<std::size_t>(1 + j % 7) + j) % 11);
  }
  return image;
}

// Images 0 to count - 1 one after the other, and encoded, a block each.
inline Bytes stripedImages(int count) {
  Bytes all;
  for (int j = 0; j < count; ++j) {
    const Bytes image = stripedImage(j);
    all.insert(all.end(), image.begin(), image.end());
  }
  return all;
}

inline std::vector<EncodedBlock> stripedBlocks(int count) {
  std::vector<EncodedBlock> blocks;
  for (int j = 0; j < count; ++j) blocks.push_back(encodeBlock(stripedImage(j)));
  return blocks;
}

// A wall or board archive: the header (walls only), the length table, then
// each block's W and code stream.
inline Bytes wallBoardArchive(const Bytes& header, const std::vector<EncodedBlock>& blocks) {
  WallBoardWriter archive(header);
  for (const EncodedBlock& block : blocks) archive.addBlock(block.lastEntry, block.stream);
  return archive.finish();
}

// A story record as STORY.BND stores it, ended by a stored byte that must
// never be decoded.
inline Bytes storedRecord(std::string_view plain) {
  Bytes record;
  appendStoredRecord(record, textBytes(plain), 0x7A);
  return record;
}

// STORY.BND: the 128-entry offset table (entries not given are 0), then
// `data` from offset 256.
inline Bytes storyArchive(const std::vector<std::int16_t>& entries, const Bytes& data) {
  Bytes archive = storyTable(entries);
  archive.insert(archive.end(), data.begin(), data.end());
  return archive;
}

// SONGS.BND or SOUNDS.BND: the count, the directory entries given (as
// many as the count or not), then `data`.
template <typename Entry>
Bytes directoryArchive(std::int16_t count, const std::vector<Entry>& entries,
                       std::string_view data) {
  Bytes archive;
  appendInt16(archive, count);
  for (const Entry& entry : entries) entry.appendTo(archive);
  appendText(archive, data);
  return archive;
}

inline Bytes songArchive(std::int16_t count, const std::vector<SongEntry>& songs,
                         std::string_view data) {
  return directoryArchive(count, songs, data);
}

inline Bytes soundArchive(std::int16_t count, const std::vector<SoundEntry>& sounds,
                          std::string_view data = {}) {
  return directoryArchive(count, sounds, data);
}

// The 44-byte header of a WAV file of `length` samples, field by field, to
// hold the converter's against.
inline Bytes waveHeaderFields(std::int32_t length) {
  Bytes header;
  appendText(header, "RIFF");
  appendInt32(header, length + 36);  // RIFF size
  appendText(header, "WAVEfmt ");
  appendInt32(header, 16);     // format chunk size
  appendInt16(header, 1);      // PCM
  appendInt16(header, 1);      // mono
  appendInt32(header, 11025);  // samples per second
  appendInt32(header, 11025);  // bytes per second
  appendInt16(header, 1);      // bytes per frame
  appendInt16(header, 8);      // bits per sample
  appendText(header, "data");
  appendInt32(header, length);
  return header;
}

// A WAV file of these samples as a sound unpacks to.
inline Bytes waveOf(std::string_view samples) {
  Bytes file = waveHeaderFields(static_cast<std::int32_t>(samples.size()));
  appendText(file, samples);
  return file;
}

inline Bytes waveOf(const Bytes& samples) {
  return waveOf(std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size()));
}

// The message of the BundleError that `pack` raises, or "(accepted)".
template <typename Pack>
std::string refusalOf(Pack pack) {
  try {
    pack();
  } catch (const BundleError& error) {
    return error.what();
  }
  return "(accepted)";
}

// One converter run on a fake host, in process.
class ConversionRun {
 public:
  MemoryHost host;

  // The failure message, or nothing when the converter returned.
  std::optional<std::string> run(void (*convert)(Conversion&)) {
    Console console(host);
    ArchiveFile archive(host);
    ArchiveFile output(host);
    const PowerTable powers = buildPowerTable();
    Conversion conversion{console, archive, output, powers};
    try {
      convert(conversion);
      return std::nullopt;
    } catch (const Failure& failure) {
      return std::string(failureMessage(failure.code()));
    }
  }
};

}  // namespace debundle::testing
