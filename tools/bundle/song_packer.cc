/*
 * Packs .TUN files into one archive in the order given. packSongs checks the count, then for each
 * file gets a name from songName, checks the size and adds the entry with its bytes; the archive
 * is returned only when all have passed.
 */
#include "bundle/song_packer.h"

#include "base/ascii.h"
#include "convert/song_splitter.h"
#include "fileio/byte_buffer.h"
#include "fileio/file_name.h"

namespace debundle {
namespace {

// The song's name: the file's name without its directory and extension,
// as debundle will accept it.
std::string songName(const InputFile& song) {
  const std::string file = baseName(song.name);
  // The length is tested first, since the subtraction in substr would wrap for a shorter name.
  if (file.size() < kSongExtension.size() ||
      upperCase(file.substr(file.size() - kSongExtension.size())) != kSongExtension) {
    refuse(song.name, "is not a .TUN file");
  }
  const std::string name = file.substr(0, file.size() - kSongExtension.size());
  if (name.size() > static_cast<std::size_t>(kSongNameSize)) {
    refuse(song.name, "the song name \"" + name + "\" is longer than 8 characters");
  }
  // debundle's own checks decide; their failure message says why.
  catchFailure(
      [&] {
        // Both calls are made only for the failure they may raise, which the handler turns into a
        // refusal naming the file.
        checkSongName(name);
        parseFileName(name + std::string(kSongExtension));
        return 0;
      },
      {.report = [&](const Failure& failure) -> int {
        refuse(song.name, "debundle would refuse the song name \"" + name + "\" (" +
                              std::string(failureMessage(failure.code())) + ")");
      }});
  return name;
}

}  // namespace

Bytes packSongs(std::span<const InputFile> songs) {
  // Checked before the count is narrowed to 16 bits below; the refusal names the first song past
  // the capacity.
  if (songs.size() > static_cast<std::size_t>(kSongDirectoryCapacity)) {
    refuse(songs[kSongDirectoryCapacity].name,
           "is song " + std::to_string(kSongDirectoryCapacity + 1) +
               "; the archive holds at most " + std::to_string(kSongDirectoryCapacity));
  }
  DirectoryWriter archive(static_cast<std::int16_t>(songs.size()), kSongEntrySize);
  for (const InputFile& song : songs) {
    const std::string name = songName(song);
    if (song.bytes.size() > static_cast<std::size_t>(ByteBuffer::kMaxSize)) {
      refuse(song.name, "is " + withThousands(static_cast<std::int64_t>(song.bytes.size())) +
                            " bytes long; a song holds at most " +
                            withThousands(ByteBuffer::kMaxSize));
    }
    // The offset is read before add runs, so the entry points to this song's own bytes.
    archive.add(SongEntry{name, archive.nextOffset()}, song.bytes);
  }
  return archive.finish();
}

}  // namespace debundle
