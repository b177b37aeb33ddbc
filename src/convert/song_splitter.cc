#include "convert/song_splitter.h"

#include <array>
#include <cstdint>
#include <string>

#include "convert/directory_count.h"
#include "fileio/file_name.h"

namespace debundle {
namespace {

// SONGS.BND, little-endian:
//   0        Int16    count of songs
//   2 + 12j  8 bytes  name of song j, ended by the first 0 or by the 8th byte
//   10 + 12j Int32    offset of song j from the file's start
//   then     the songs, back to back in directory order
// The offsets give only the lengths: song j runs to the next offset, the
// last one to the archive's end. The songs themselves are read one after
// the other from the end of the directory. The directory holds at most
// kSongDirectoryCapacity entries.
constexpr int kEntrySize = 12;

struct SongEntry {
  std::string name;
  std::int32_t offset;
};

SongEntry readEntry(ArchiveFile& archive) {
  ByteBuffer entry = zeros(kEntrySize);
  archive.read(entry);
  SongEntry song{{}, getInt32(slice(entry, kSongNameSize + 1, 4))};
  for (int i = 1; i <= kSongNameSize && byteAt(entry, i) != 0; ++i) {
    song.name.push_back(static_cast<char>(byteAt(entry, i)));
  }
  return song;
}

// Signed 32-bit arithmetic that wraps, as the archive's offsets may.
std::int32_t wrappingDifference(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

void checkSongName(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos || isDeviceName(name)) {
    fail(FailureCode::BadFileName);
  }
}

void splitSongs(Conversion& conversion) {
  ArchiveFile& archive = conversion.archive;
  archive.open("songs.bnd", FileAccess::ReadExisting);
  const std::int16_t count = readDirectoryCount(archive, kSongDirectoryCapacity);
  std::array<SongEntry, kSongDirectoryCapacity> directory{};
  for (int j = 0; j < count; ++j) directory[static_cast<std::size_t>(j)] = readEntry(archive);
  for (int j = 0; j < count; ++j) {
    const SongEntry& song = directory[static_cast<std::size_t>(j)];
    checkSongName(song.name);
    const std::string fileName = song.name + ".TUN";
    conversion.output.open(fileName, FileAccess::WriteReplacing);
    conversion.console.writeText("Generating ");
    conversion.console.writeLine(fileName);
    // A length that does not fit a buffer (negative, or past 32,767 bytes)
    // fails as the buffer is made. The last song runs to the archive's end,
    // whose size is taken whole, never wrapped to 32 bits.
    const std::int64_t length =
        j == count - 1
            ? archive.length() - song.offset
            : wrappingDifference(directory[static_cast<std::size_t>(j + 1)].offset, song.offset);
    ByteBuffer bytes = zeros(length);
    archive.read(bytes);
    conversion.output.write(bytes);
    conversion.output.close();
  }
  archive.close();
}

}  // namespace debundle
