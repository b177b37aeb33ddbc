/*
 * Tells an archive's kind from a word or a file name, and lists its entries from the tables of its
 * layout. listEntries makes a Lister over the archive and calls the one method that fits the kind;
 * that method reads through the view and adds a tabbed line per entry to `entries`, which is then
 * returned. For walls and boards nothing is decoded, and only pictures are looked into, for their
 * size.
 */
#include "bundle/archive_listing.h"

#include <array>
#include <optional>

#include "base/ascii.h"
#include "bundle/archive_view.h"
#include "bundle/gif_codec.h"
#include "convert/directory_count.h"
#include "convert/picture_format.h"
#include "convert/song_format.h"
#include "convert/sound_format.h"
#include "convert/story_format.h"
#include "convert/wall_board_format.h"
#include "fileio/byte_buffer.h"

namespace debundle {
namespace {

// An empty field in the middle keeps its column: 60, an empty name, 100 and 5 give two tabs in a
// row after the 60. An empty first field would lose its tab, so callers put the index first.
std::string tabbed(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += field;
  }
  return line;
}

std::string number(std::int64_t value) {
  return std::to_string(value);
}

// The entries of each layout, read as the file layer reads: past the end
// of the archive, zeros.
class Lister {
 public:
  explicit Lister(const Bytes& archive) : view_(archive) {}

  std::vector<std::string> entries;

  void wallsOrBoards(const WallBoardVariant& variant) {
    // The archive stores the blocks' lengths but not their offsets, so an offset is found by
    // adding up the blocks before it. The order of the loop therefore matters.
    std::int64_t offset = firstBlockOffset(variant);
    for (int j = 0; j < variant.blockCount; ++j) {
      const std::int16_t length = view_.int16At(variant.archiveHeader + kBlockLengthSize * j);
      const std::int16_t lastEntry = view_.int16At(offset);
      entries.push_back(tabbed({number(j), number(offset), number(kBlockHeadSize + length),
                                number(lastEntry), number(length)}));
      // The block's own line is already in the list. Its length cannot be relied on to reach the
      // next block, so the walk ends here.
      if (length < 0 || length > ByteBuffer::kMaxSize - 3) return;  // no buffer holds it
      offset += kBlockHeadSize + length;
    }
  }

  void story() {
    // The place after the table's last entry reads as 0, the mark of the final record, so a full
    // table also ends properly and no text is read as an offset.
    const auto entry = [&](int k) {
      return k == kStoryTableEntries ? std::int16_t{0} : view_.int16At(kStoryEntrySize * k);
    };
    for (int k = 0; k < kStoryTableEntries; ++k) {
      const std::int16_t start = entry(k);
      const bool final = entry(k + 1) == 0;
      // The difference wraps to 16 bits: from 30,000 to a stored -30,000 it is -60,000, which
      // becomes 5,536. The final record has no next start and runs to the archive's end.
      const std::int64_t length =
          final ? view_.size() - start : static_cast<std::int16_t>(entry(k + 1) - start);
      entries.push_back(tabbed({number(k), number(start), number(length)}));
      if (final) return;
    }
  }

  void songs() {
    const std::int16_t count = view_.int16At(0);
    if (!countFits(count, kSongDirectoryCapacity)) return;
    const auto entry = [&](int j) {
      return SongEntry::decodeFrom(view_.at<kSongEntrySize>(directorySize(kSongEntrySize, j)));
    };
    for (int j = 0; j < count; ++j) {
      const SongEntry song = entry(j);
      // A song's length depends on where the next one starts, so the next entry is decoded too;
      // the last song has none and passes null.
      const std::optional<SongEntry> next =
          j + 1 == count ? std::nullopt : std::optional(entry(j + 1));
      const std::int64_t length =
          songLength(song, next ? &*next : nullptr, static_cast<std::int64_t>(view_.size()));
      entries.push_back(tabbed({number(j), song.name, number(song.offset), number(length)}));
    }
  }

  void sounds() {
    const std::int16_t count = view_.int16At(0);
    if (!countFits(count, kSoundDirectoryCapacity)) return;
    for (int j = 0; j < count; ++j) {
      const SoundEntry sound =
          SoundEntry::decodeFrom(view_.at<kSoundEntrySize>(directorySize(kSoundEntrySize, j)));
      // The archive holds no names for sounds; they come from a fixed list by index. A sound
      // beyond that list is still listed, with an empty name.
      const std::string name = j < static_cast<int>(kSoundNames.size())
                                   ? soundFileName(kSoundNames[static_cast<std::size_t>(j)])
                                   : "";
      entries.push_back(tabbed({number(j), name, number(sound.offset), number(sound.length)}));
    }
  }

  // With each picture's size in pixels, where giflib reads it as debundle
  // writes it.
  void pictures() {
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
      Bytes gif = view_.piece(kPictureStarts[i], pictureSize(kPictures[i]));
      // Written over the first bytes of the copy, so that giflib is given a signature to read; the
      // archive itself stays as it is.
      std::copy(kPictureSignature.begin(), kPictureSignature.end(), gif.begin());
      const GifReading reading = readGif(gif);
      std::string line =
          tabbed({number(static_cast<std::int64_t>(i)), upperCase(kPictures[i].fileName),
                  number(kPictureStarts[i]), number(pictureSize(kPictures[i]))});
      // A picture giflib cannot read keeps its line, one field shorter.
      if (reading.image) {
        line += '\t' + number(reading.image->width) + "x" + number(reading.image->height);
      }
      entries.push_back(line);
    }
  }

 private:
  ArchiveView view_;
};

}  // namespace

// The word must match exactly, case included, unlike the file name in kindOfFile.
std::optional<ArchiveKind> kindOfWord(std::string_view word) {
  for (const KnownArchive& archive : kArchives) {
    if (archive.word == word) return archive.kind;
  }
  return std::nullopt;
}

// Only archive names count here: WALLS.DAT gives nothing, whereas knownFileOf knows it.
std::optional<ArchiveKind> kindOfFile(std::string_view path) {
  const std::string file = upperCase(baseName(path));
  for (const KnownArchive& archive : kArchives) {
    if (archive.archiveName == file) return archive.kind;
  }
  return std::nullopt;
}

// A given kind wins even where the name tells another.
ArchiveKind kindOfArchive(std::string_view path, std::optional<ArchiveKind> given) {
  if (given) return *given;
  if (const auto kind = kindOfFile(path)) return *kind;
  refuse(path, "its kind is not told by its name; give --kind");
}

std::vector<std::string> listEntries(ArchiveKind kind, const Bytes& archive) {
  Lister lister(archive);
  switch (kind) {
    case ArchiveKind::Walls:
      lister.wallsOrBoards(kWalls);
      break;
    case ArchiveKind::Boards:
      lister.wallsOrBoards(kBoards);
      break;
    case ArchiveKind::Story:
      lister.story();
      break;
    case ArchiveKind::Songs:
      lister.songs();
      break;
    case ArchiveKind::Sounds:
      lister.sounds();
      break;
    case ArchiveKind::Tanvo:
      lister.pictures();
      break;
  }
  return lister.entries;
}

}  // namespace debundle
