/*
 * Reads the whole song directory first, then copies the songs in one forward pass, using the
 * stored offsets only to work out lengths. Each name is checked just before its file opens, so
 * songs ahead of a bad name are already written.
 */
#include "convert/song_splitter.h"

#include <array>
#include <cstdint>
#include <string>

#include "convert/directory_count.h"
#include "fileio/file_name.h"

namespace debundle {
namespace {

SongEntry readEntry(ArchiveFile& archive) {
  // An entry wholly past the archive's end decodes as an empty name and offset 0, since read fills
  // with zeros.
  ByteBuffer entry = zeros(kSongEntrySize);
  archive.read(entry);
  return SongEntry::decodeFrom(entry.bytes().first<kSongEntrySize>());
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
    // fails as the buffer is made.
    const SongEntry* next = j == count - 1 ? nullptr : &directory[static_cast<std::size_t>(j + 1)];
    // With two songs at offsets 26 and 126, the first is 100 bytes and the last takes the archive
    // size minus 126.
    const std::int64_t length = songLength(song, next, archive.length());
    ByteBuffer bytes = zeros(length);
    archive.read(bytes);
    conversion.output.write(bytes);
    conversion.output.close();
  }
  archive.close();
}

}  // namespace debundle
