#include "convert/story_converter.h"

#include <cstdint>
#include <string_view>

namespace debundle {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

// Gathers output bytes and writes them a full buffer at a time, so that a
// record costs a few write calls instead of one per byte. What is gathered
// is written out at the end of every record: a failure before the next
// record's decoding leaves the file as it would be had every byte gone out
// at once.
class GatheredOutput {
 public:
  explicit GatheredOutput(ArchiveFile& output) : output_(output) {}

  void put(std::uint8_t byte) {
    if (size_ == ByteBuffer::kMaxSize) flush();
    gathered_.bytes()[static_cast<std::size_t>(size_++)] = byte;
  }

  void flush() {
    if (size_ == 0) return;
    output_.write(size_ == gathered_.size() ? gathered_ : slice(gathered_, 1, size_));
    size_ = 0;
  }

 private:
  ArchiveFile& output_;
  ByteBuffer gathered_ = zeros(ByteBuffer::kMaxSize);
  int size_ = 0;
};

std::int16_t tableEntry(const ByteBuffer& table, int k) {
  return k == kStoryTableEntries ? 0
                                 : getInt16(slice(table, kStoryEntrySize * k + 1, kStoryEntrySize));
}

// Decodes all but the last stored byte, widening each CR to CR LF.
void decodeRecord(const ByteBuffer& record, GatheredOutput& output) {
  int previous = 0;
  for (int i = 1; i < size(record); ++i) {
    const int stored = byteAt(record, i);
    const auto plain = static_cast<std::uint8_t>(stored ^ previous);
    previous = stored;
    output.put(plain);
    if (plain == kCr) output.put(kLf);
  }
}

}  // namespace

void convertStory(Conversion& conversion) {
  ArchiveFile& archive = conversion.archive;
  archive.open(kStoryArchiveName, FileAccess::ReadExisting);
  conversion.output.open(kStoryOutputName, FileAccess::WriteReplacing);
  conversion.progress.writeText("Generating STORY.DAT...");
  ByteBuffer table = zeros(kStoryTableSize);
  archive.read(table);
  GatheredOutput output(conversion.output);
  for (int k = 0; k < kStoryTableEntries; ++k) {
    const std::int16_t start = tableEntry(table, k);
    const std::int16_t next = tableEntry(table, k + 1);
    const bool final = next == 0;
    // Between entries the length wraps to 16 bits. The final record's
    // length is taken whole, in 64 bits: one that does not fit a buffer
    // (negative, or past 32,767 bytes) fails here rather than being cut.
    const std::int64_t length =
        final ? archive.length() - start : static_cast<std::int16_t>(next - start);
    ByteBuffer record = zeros(length);
    // The 1-based position, in 16 bits: entry 32,767 wraps to a bad one.
    archive.readAt(static_cast<std::int16_t>(start + 1), record);
    decodeRecord(record, output);
    if (!final) {
      for (const char c : kStorySeparator) output.put(static_cast<std::uint8_t>(c));
    }
    output.flush();
    if (final) break;
  }
  conversion.output.close();
  archive.close();
}

}  // namespace debundle
