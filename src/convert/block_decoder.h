// BlockDecoder: expands the LZW blocks of the wall and board archives, one
// 4096-byte image per block, on a dictionary and an output buffer that
// persist across the blocks of one archive.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "convert/power_table.h"
#include "fileio/byte_buffer.h"

namespace debundle {

class BlockDecoder {
 public:
  static constexpr int kImageSize = 4096;

  explicit BlockDecoder(const PowerTable& powers);
  ~BlockDecoder();

  // Fresh dictionary and an all-zero output buffer; once per archive.
  void startConversion();

  // Decodes one block of codes defining entries 256 to lastEntry (at least
  // one code) and yields the whole output buffer, valid until the next call.
  // Bytes past the 4096th are counted and dropped; a block that yields fewer
  // leaves the rest of the buffer as the previous block left it.
  const ByteBuffer& decodeBlock(std::int16_t lastEntry, const ByteBuffer& stream);

  // How many bytes the last block produced, those dropped included.
  std::int32_t lastCount() const { return lastCount_; }

 private:
  // Dictionary entries 0 to 4100. Codes are at most 12 bits, so the tables
  // never need more, and the extra entries are never reached.
  static constexpr int kEntries = 4101;
  static constexpr int kChainLimit = 4100;
  static constexpr int kSlack = 32;

  // Finds the chains of the codes whose strings fall past the image.
  class ChainMeter;

  // What the decoder knows of an entry whose string stands in its buffer:
  // the string is buffer_[start, start + length). Entries 0 to 255 point at
  // their byte in the buffer's first 256 bytes; an entry this block defines
  // from such a string points at that string in this block's output. An
  // entry named before this block redefined it is stale and never used;
  // length 0 marks entries whose strings the plain walk must find. The
  // length's top bit, kRunFlag, marks an entry whose string extends one that
  // is known to be a single byte repeated: a code that names it right after
  // the code defining it decodes to that run and one byte more.
  struct Row {
    std::uint16_t start;
    std::uint16_t length;
  };
  static constexpr int kRunFlag = 0x8000;

  // Where decoding stands between runs of codes of one width.
  struct Cursor {
    int next;         // the entry the next code defines
    int bitPosition;  // of the next code in the stream
    std::int32_t count;
    std::int16_t first;  // of the last string decoded
  };

  // Decodes the codes that define entries cursor.next to end - 1, all
  // kWidth bits wide, until the image is full; kChecked tests each read
  // against the stream's end, and kSingleBytes takes codes below 256 first,
  // on their own. decodeWidth picks the loop for a width.
  template <bool kChecked, bool kSingleBytes, int kWidth>
  void decodeCodes(int end, int streamSize, Cursor& cursor);
  template <bool kChecked, bool kSingleBytes>
  void decodeWidth(int width, int end, int streamSize, Cursor& cursor);
  // Past the image: only reads the codes, for countTail.
  template <bool kChecked>
  void readCodes(int width, std::uint32_t mask, int end, int streamSize, Cursor& cursor);
  // Counts the strings of the codes read for entries begin to cursor.next -
  // 1 and links their entries.
  void countTail(int begin, Cursor& cursor);
  void linkEntry(int next, int code, std::int16_t first);
  std::int16_t walkChain(int code, std::int32_t& count);

  const PowerTable& powers_;
  // An entry's string is that of its prefix followed by its final byte.
  std::array<std::int16_t, kEntries> prefix_{};
  std::array<std::int16_t, kEntries> final_{};
  // The codes past the image, by the entry each defines.
  std::array<std::int16_t, kEntries> tailCodes_{};
  std::unique_ptr<ChainMeter> meter_;  // made when a block first needs it
  std::array<Row, kEntries> rows_{};
  std::array<std::int16_t, kEntries> chain_{};
  // The 256 single bytes, then this block's output, then room for whole
  // 16-byte copies to run past its end.
  static constexpr int kOutputStart = 256;
  std::array<std::uint8_t, kOutputStart + kImageSize + kSlack> buffer_{};
  // The block's stream with its three fill bytes, and zeros after them so
  // that whole 32-bit words can be read up to the end.
  std::array<std::uint8_t, ByteBuffer::kMaxSize + 8> stream_{};
  ByteBuffer output_;
  std::int32_t lastCount_ = 0;
  // Whether the last block's strings in the image were mostly single
  // bytes: then the next block's loop takes those first, on their own,
  // which a branch predictor follows well only where they are most codes.
  bool singleBytes_ = false;
};

}  // namespace debundle
