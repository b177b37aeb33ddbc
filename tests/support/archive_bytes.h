// Building archive bytes in tests, and a conversion wired to a fake host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/lzw_encoder.h"
#include "bundle/packing.h"
#include "convert/conversion.h"
#include "convert/song_format.h"
#include "convert/story_format.h"
#include "convert/wall_board_format.h"
#include "platform/memory_host.h"
#include "shell/console.h"

namespace debundle::testing {

inline Bytes textBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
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

// SONGS.BND: the count, the directory entries given, then `data`.
inline Bytes songArchive(std::int16_t count, const std::vector<SongEntry>& songs,
                         std::string_view data) {
  Bytes archive;
  appendInt16(archive, count);
  for (const SongEntry& song : songs) song.appendTo(archive);
  appendText(archive, data);
  return archive;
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
