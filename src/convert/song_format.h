// The songs archive, shared by the converter that reads it and everything
// that writes it.
//
// SONGS.BND, little-endian:
//   0        Int16    count of songs
//   2 + 12j  8 bytes  name of song j, ended by the first 0 or by the 8th byte
//   10 + 12j Int32    offset of song j from the file's start
//   then     the songs, back to back in directory order
// The offsets give only the lengths: song j runs to the next offset, the
// last one to the archive's end. The songs themselves are read one after
// the other from the end of the directory. The directory holds at most
// kSongDirectoryCapacity entries. Song j unpacks to NAME.TUN.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/int_fields.h"
#include "convert/directory_count.h"

namespace debundle {

inline constexpr std::string_view kSongsArchiveName = "SONGS.BND";
inline constexpr int kSongDirectoryCapacity = 65;
inline constexpr int kSongNameSize = 8;
inline constexpr int kSongEntrySize = kSongNameSize + 4;
inline constexpr std::string_view kSongExtension = ".TUN";

struct SongEntry {
  std::string name;
  std::int32_t offset;

  // The entry's stored bytes: the name, cut or padded with zeros to 8
  // bytes, then the offset.
  void appendTo(Bytes& directory) const {
    std::string stored = name;
    stored.resize(kSongNameSize, '\0');
    appendText(directory, stored);
    appendInt32(directory, offset);
  }

  // The entry of these stored bytes; its name ends at the first 0.
  static SongEntry decodeFrom(std::span<const std::uint8_t, kSongEntrySize> stored) {
    const auto name = stored.first<kSongNameSize>();
    return {std::string(name.begin(), std::find(name.begin(), name.end(), 0)),
            decodeInt32(stored.subspan<kSongNameSize>().data())};
  }
};

// A song's length: up to the next song's offset, in signed 32-bit
// arithmetic that wraps as stored offsets may; the last song (no next) runs
// to the archive's end, whose size is taken whole, never wrapped.
inline std::int64_t songLength(const SongEntry& song, const SongEntry* next,
                               std::int64_t archiveSize) {
  if (next == nullptr) return archiveSize - song.offset;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(next->offset) -
                                   static_cast<std::uint32_t>(song.offset));
}

}  // namespace debundle
