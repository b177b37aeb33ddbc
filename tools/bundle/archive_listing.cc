#include "bundle/archive_listing.h"

#include <algorithm>

#include "base/ascii.h"
#include "convert/directory_count.h"
#include "convert/picture_extractor.h"
#include "convert/song_splitter.h"
#include "convert/sound_extractor.h"
#include "convert/story_converter.h"
#include "convert/wall_board_converter.h"

namespace debundle {
namespace {

// The archive as the file layer reads it: bytes past the end are zeros.
class ArchiveView {
 public:
  explicit ArchiveView(const Bytes& bytes) : bytes_(bytes) {}

  std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

  Bytes at(std::int64_t offset, std::int64_t count) const {
    Bytes piece(static_cast<std::size_t>(count), 0);
    for (std::int64_t i = 0; i < count; ++i) {
      if (offset + i >= 0 && offset + i < size()) {
        piece[static_cast<std::size_t>(i)] = bytes_[static_cast<std::size_t>(offset + i)];
      }
    }
    return piece;
  }

  std::int16_t int16At(std::int64_t offset) const { return decodeInt16(at(offset, 2).data()); }
  std::int32_t int32At(std::int64_t offset) const { return decodeInt32(at(offset, 4).data()); }

 private:
  const Bytes& bytes_;
};

std::string tabbed(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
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
    std::int64_t offset = variant.archiveHeader + 2 * variant.blockCount;
    for (int j = 0; j < variant.blockCount; ++j) {
      const std::int16_t length = view_.int16At(variant.archiveHeader + 2 * j);
      const std::int16_t lastEntry = view_.int16At(offset);
      entries.push_back(tabbed(
          {number(j), number(offset), number(2 + length), number(lastEntry), number(length)}));
      if (length < 0 || length > ByteBuffer::kMaxSize - 3) return;
      offset += 2 + length;
    }
  }

  void story() {
    for (int k = 0; k < kStoryTableEntries; ++k) {
      const std::int16_t start = view_.int16At(2 * k);
      const std::int16_t next = k + 1 == kStoryTableEntries ? 0 : view_.int16At(2 * (k + 1));
      const bool final = next == 0;
      const std::int64_t length =
          final ? view_.size() - start : static_cast<std::int16_t>(next - start);
      entries.push_back(tabbed({number(k), number(start), number(length)}));
      if (final) return;
    }
  }

  void songs() {
    const std::int16_t count = view_.int16At(0);
    if (!countFits(count, kSongDirectoryCapacity)) return;
    for (int j = 0; j < count; ++j) {
      const Bytes entry = view_.at(2 + 12 * j, 12);
      const auto nameEnd = std::find(entry.begin(), entry.begin() + kSongNameSize, 0);
      const std::string name(entry.begin(), nameEnd);
      const std::int32_t offset = decodeInt32(&entry[kSongNameSize]);
      const std::int64_t end = j + 1 == count ? view_.size() : view_.int32At(2 + 12 * (j + 1) + 8);
      entries.push_back(tabbed({number(j), name, number(offset), number(end - offset)}));
    }
  }

  void sounds() {
    const std::int16_t count = view_.int16At(0);
    if (!countFits(count, kSoundDirectoryCapacity)) return;
    for (int j = 0; j < count; ++j) {
      const std::int32_t offset = view_.int32At(2 + 6 * j);
      const std::int16_t length = view_.int16At(6 + 6 * j);
      const std::string name = j < static_cast<int>(kSoundNames.size())
                                   ? soundFileName(kSoundNames[static_cast<std::size_t>(j)])
                                   : "";
      entries.push_back(tabbed({number(j), name, number(offset), number(length)}));
    }
  }

  void pictures() {
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
      const int size = pictureSize(kPictures[i]);
      entries.push_back(tabbed({number(static_cast<std::int64_t>(i)),
                                upperCase(kPictures[i].fileName), number(offset), number(size)}));
      offset += size;
    }
  }

 private:
  ArchiveView view_;
};

}  // namespace

std::optional<ArchiveKind> kindOfWord(std::string_view word) {
  for (const KnownArchive& archive : kArchives) {
    if (archive.word == word) return archive.kind;
  }
  return std::nullopt;
}

std::optional<ArchiveKind> kindOfFile(std::string_view path) {
  const std::string file = upperCase(baseName(path));
  for (const KnownArchive& archive : kArchives) {
    if (archive.archiveName == file) return archive.kind;
  }
  return std::nullopt;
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
