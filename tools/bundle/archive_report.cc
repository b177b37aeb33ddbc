/*
 * Walks an archive by the tables of its layout and reports its entries, the places where debundle
 * would stop or read past the end, and for walls and boards the decoded images. inspectArchive
 * makes an Inspector and calls the one method that fits the kind; the methods read through
 * ArchiveView and add to the shared `report`. An entry's line goes in before the entry is checked,
 * so a faulty one is listed as well as named in a problem.
 */
#include "bundle/archive_report.h"

#include <algorithm>
#include <limits>

#include "base/ascii.h"
#include "bundle/song_packer.h"
#include "convert/block_decoder.h"
#include "convert/directory_count.h"
#include "convert/picture_extractor.h"
#include "convert/power_table.h"
#include "convert/song_splitter.h"
#include "convert/sound_extractor.h"
#include "convert/story_converter.h"
#include "convert/wall_board_converter.h"

namespace debundle {
namespace {

// The archive as the file layer reads it: bytes past the end are zeros.
class ArchiveView {
 public:
  // Keeps a reference and not a copy, so the archive must outlive the view.
  explicit ArchiveView(const Bytes& bytes) : bytes_(bytes) {}

  std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

  // The piece starts as zeros and only positions inside the archive are filled, negative ones
  // being skipped too: at(8, 4) on 10 bytes gives bytes 8 and 9 and two zeros. `count` must not be
  // negative, as it becomes the size of the piece.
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
  // The tab depends on the line being non-empty, so the first field must hold text; the callers
  // put the index there.
  for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
  return line;
}

std::string number(std::int64_t value) {
  return std::to_string(value);
}

// Holds the state of one inspection. Its methods only add to `report`, so an Inspector serves one
// archive and one call.
class Inspector {
 public:
  explicit Inspector(const Bytes& archive) : view_(archive) {}

  ArchiveReport report;

  void problem(std::string text) { report.problems.push_back(std::move(text)); }

  // `end` is the offset after the last byte, so an entry that ends exactly at the archive's size
  // fits.
  void endsInside(const std::string& what, std::int64_t end) {
    if (end > view_.size()) {
      problem(what + " runs past the archive's end (to byte " + withThousands(end) + " of " +
              withThousands(view_.size()) + "); the missing bytes unpack as zeros");
    }
  }

  void wallsOrBoards(const WallBoardVariant& variant) {
    const PowerTable powers = buildPowerTable();
    BlockDecoder decoder(powers);
    // Started once for the archive and not again per block; the blocks then go through the one
    // decoder in order.
    decoder.startConversion();
    bool decoding = true;
    // The first block follows the header and a table of 2-byte lengths, so ten blocks would put it
    // 20 bytes after the header.
    std::int64_t offset = variant.archiveHeader + 2 * variant.blockCount;
    for (int j = 0; j < variant.blockCount; ++j) {
      const std::string block = "block " + number(j);
      const std::int16_t length = view_.int16At(variant.archiveHeader + 2 * j);
      const std::int16_t lastEntry = view_.int16At(offset);
      report.entries.push_back(tabbed(
          {number(j), number(offset), number(2 + length), number(lastEntry), number(length)}));
      // Ends the walk, since the next block's offset is reckoned from this length. Past this point
      // the length is not negative, which the read of the code stream below needs.
      if (length < 0 || length > ByteBuffer::kMaxSize - 3) {
        problem(block + ": a code stream of " + withThousands(length) +
                " bytes; debundle stops here (Illegal function call)");
        return;
      }
      // The length counts the code stream without the 2 bytes of the block's head: a block at
      // 1,000 with a length of 500 ends before byte 1,502, where the next one starts.
      endsInside(block, offset + 2 + length);
      if (decoding) {
        try {
          const ByteBuffer& image =
              decoder.decodeBlock(lastEntry, ByteBuffer::ofBytes(view_.at(offset + 2, length)));
          // Added before the count is checked, so an image with an odd count is still in the
          // report, and the images stand back to back in block order.
          report.images.insert(report.images.end(), image.bytes().begin(), image.bytes().end());
          if (decoder.lastCount() != BlockDecoder::kImageSize) {
            problem(block + ": decodes to a byte count of " + withThousands(decoder.lastCount()) +
                    ", not 4,096");
          }
        } catch (const Failure& failure) {
          problem(block + ": decoding fails; debundle stops here (" +
                  std::string(failureMessage(failure.code())) + ")");
          // After a failure no more blocks are decoded, but the loop goes on, so that the later
          // ones are still listed and checked against the archive's end.
          decoding = false;
        }
      }
      offset += 2 + length;
    }
  }

  void story() {
    for (int k = 0; k < kStoryTableEntries; ++k) {
      const std::string record = "record " + number(k);
      const std::int16_t start = view_.int16At(2 * k);
      // Past the table's last entry the next start counts as 0, which marks the final record.
      const std::int16_t next = k + 1 == kStoryTableEntries ? 0 : view_.int16At(2 * (k + 1));
      const bool final = next == 0;
      // Starts are 16-bit and so is their difference: 500 followed by 300 gives -200, which is
      // reported below. The final record runs to the archive's end.
      const std::int64_t length =
          final ? view_.size() - start : static_cast<std::int16_t>(next - start);
      report.entries.push_back(tabbed({number(k), number(start), number(length)}));
      if (length < 0 || length > ByteBuffer::kMaxSize) {
        problem(record + ": a length of " + withThousands(length) +
                " bytes; debundle stops here (Illegal function call)");
      } else if (static_cast<std::int16_t>(start + 1) < 1) {
        // Positions count from 1 and are reckoned in 16 bits: a start of -1 gives 0, and 32,767
        // wraps to -32,768, both below 1. A start of 0 gives 1 and is valid.
        problem(record + ": starts at " + number(start) +
                ", not a valid position; debundle stops here (Bad record number)");
      } else {
        endsInside(record, start + length);
      }
      if (final) return;
    }
  }

  void songs() {
    const std::int16_t count = view_.int16At(0);
    if (!countFits(count, kSongDirectoryCapacity)) {
      problem("a count of " + number(count) + " songs; debundle takes at most " +
              number(kSongDirectoryCapacity) + " (Subscript out of range)");
      return;
    }
    // The directory is a 2-byte count and 12 bytes a song, so three songs end it at byte 38. A
    // negative count is taken as 0, and the loop below does not run for it.
    endsInside("the directory", 2 + 12 * std::max<int>(count, 0));
    for (int j = 0; j < count; ++j) {
      const Bytes entry = view_.at(2 + 12 * j, 12);
      // The name ends at its first zero byte, or fills the whole field when there is none.
      const auto nameEnd = std::find(entry.begin(), entry.begin() + kSongNameSize, 0);
      const std::string name(entry.begin(), nameEnd);
      const std::int32_t offset = decodeInt32(&entry[kSongNameSize]);
      // No length is stored: a song runs to the next one's offset, so offsets of 100 and 350 give
      // 250 bytes, and the last runs to the archive's end. The subtraction is in 64 bits and
      // cannot overflow.
      const std::int64_t end = j + 1 == count ? view_.size() : view_.int32At(2 + 12 * (j + 1) + 8);
      const std::int64_t length = end - offset;
      report.entries.push_back(tabbed({number(j), name, number(offset), number(length)}));
      const std::string song = "song " + number(j) + " (\"" + name + "\")";
      // This check does not rule out the ones after it, so one song can be reported for its name,
      // its length and its end.
      if (const auto refusal = songNameRefusal(name)) {
        problem(song + ": debundle refuses the name (" + *refusal + ")");
      }
      if (length < 0 || length > ByteBuffer::kMaxSize) {
        problem(song + ": a length of " + withThousands(length) +
                " bytes; debundle stops here (Illegal function call)");
      }
      // A negative length counts as 0, which still catches a start past the end: a last song at
      // 900 in an archive of 800 bytes has a length of -100 and is also reported as running to
      // byte 900.
      endsInside(song, offset + std::max<std::int64_t>(length, 0));
    }
  }

  void sounds() {
    const std::int16_t count = view_.int16At(0);
    if (!countFits(count, kSoundDirectoryCapacity)) {
      problem("a count of " + number(count) + " sounds; debundle takes at most " +
              number(kSoundDirectoryCapacity) + " (Subscript out of range)");
      return;
    }
    // Reported without a return, so the sounds beyond the named ones are still listed below, with
    // an empty name.
    if (count > static_cast<int>(kSoundNames.size())) {
      problem("a count of " + number(count) + " sounds; debundle names only " +
              number(static_cast<std::int64_t>(kSoundNames.size())) +
              " and stops at the next (Out of DATA)");
    }
    endsInside("the directory", 2 + 6 * std::max<int>(count, 0));
    for (int j = 0; j < count; ++j) {
      // An entry is a 4-byte offset and a 2-byte length after the 2-byte count: sound 1 has its
      // offset at byte 8 and its length at byte 12.
      const std::int32_t offset = view_.int32At(2 + 6 * j);
      const std::int16_t length = view_.int16At(6 + 6 * j);
      const std::string name = j < static_cast<int>(kSoundNames.size())
                                   ? soundFileName(kSoundNames[static_cast<std::size_t>(j)])
                                   : "";
      report.entries.push_back(tabbed({number(j), name, number(offset), number(length)}));
      const std::string sound = "sound " + number(j);
      // The position is the offset plus 1, so a negative offset gives one below 1, and the largest
      // 32-bit offset gives one that 32 bits cannot hold.
      if (offset < 0 || offset == std::numeric_limits<std::int32_t>::max()) {
        problem(sound + ": starts at " + number(offset) +
                ", not a valid position; debundle stops here (Bad record number)");
      } else if (length < 0) {
        problem(sound + ": a length of " + number(length) +
                " bytes; debundle stops here (Illegal function call)");
      } else {
        // Widened before the addition, as a large offset plus the length could overflow 32 bits.
        endsInside(sound, static_cast<std::int64_t>(offset) + length);
      }
    }
  }

  void pictures() {
    // Pictures have no directory: their sizes are fixed and they stand one after another. With
    // sizes of 700 and 900 the second would start at 700 and end at 1,600, so the order of
    // kPictures is part of the layout.
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
      const int size = pictureSize(kPictures[i]);
      report.entries.push_back(
          tabbed({number(static_cast<std::int64_t>(i)), upperCase(kPictures[i].fileName),
                  number(offset), number(size)}));
      endsInside("picture " + upperCase(kPictures[i].fileName), offset + size);
      offset += size;
    }
  }

 private:
  ArchiveView view_;
};

}  // namespace

// The word is matched exactly, so one in another case gives nothing.
std::optional<ArchiveKind> kindOfWord(std::string_view word) {
  for (const KnownArchive& archive : kArchives) {
    if (archive.word == word) return archive.kind;
  }
  return std::nullopt;
}

std::optional<ArchiveKind> kindOfFile(std::string_view path) {
  // Folders are cut off and the case is levelled before the comparison with archiveName.
  const std::string file = upperCase(baseName(path));
  for (const KnownArchive& archive : kArchives) {
    if (archive.archiveName == file) return archive.kind;
  }
  return std::nullopt;
}

// The report holds its own copies of text and images, so `archive` need only live as long as the
// call.
ArchiveReport inspectArchive(ArchiveKind kind, const Bytes& archive) {
  Inspector inspector(archive);
  switch (kind) {
    case ArchiveKind::Walls:
      inspector.wallsOrBoards(kWalls);
      break;
    case ArchiveKind::Boards:
      inspector.wallsOrBoards(kBoards);
      break;
    case ArchiveKind::Story:
      inspector.story();
      break;
    case ArchiveKind::Songs:
      inspector.songs();
      break;
    case ArchiveKind::Sounds:
      inspector.sounds();
      break;
    case ArchiveKind::Tanvo:
      inspector.pictures();
      break;
  }
  return inspector.report;
}

}  // namespace debundle
