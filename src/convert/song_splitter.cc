#include "convert/song_splitter.h"

#include <array>
#include <cstdint>
#include <string>

#include "convert/directory_count.h"
#include "fileio/file_name.h"

namespace debundle {
namespace {

SongEntry readEntry(ArchiveFile& archive) {
  ByteBuffer entry = zeros(kSongEntrySize);
  archive.read(entry);
  return SongEntry::decodeFrom(entry.bytes().first<kSongEntrySize>());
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
  archive.open(kSongsArchiveName, FileAccess::ReadExisting);
  const std::int16_t count = readDirectoryCount(archive, kSongDirectoryCapacity);
  std::array<SongEntry, kSongDirectoryCapacity> directory{};
  for (int j = 0; j < count; ++j) directory[static_cast<std::size_t>(j)] = readEntry(archive);
  for (int j = 0; j < count; ++j) {
    const SongEntry& song = directory[static_cast<std::size_t>(j)];
    checkSongName(song.name);
    const std::string fileName = song.name + std::string(kSongExtension);
    conversion.output.open(fileName, FileAccess::WriteReplacing);
    conversion.progress.writeText("Generating ");
    conversion.progress.writeLine(fileName);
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
