// BlockDecoder: expands the LZW blocks of the wall and board archives, one
// 4096-byte image per block, on a dictionary and an output buffer that
// persist across the blocks of one archive.
#pragma once

#include <array>
#include <cstdint>

#include "fileio/byte_buffer.h"
#include "shell/power_table.h"

namespace debundle {

class BlockDecoder {
 public:
  static constexpr int kImageSize = 4096;

  explicit BlockDecoder(const PowerTable& powers) : powers_(powers) {}

  // Fresh dictionary and an all-zero output buffer; once per archive.
  void startConversion();

  // Decodes one block of codes defining entries 256 to lastEntry (at least
  // one code) and yields the whole output buffer, valid until the next call.
  // Bytes past the 4096th are counted and dropped; a block that yields fewer
  // leaves the rest of the buffer as the previous block left it.
  const ByteBuffer& decodeBlock(std::int16_t lastEntry, const ByteBuffer& stream);

 private:
  // Dictionary entries 0 to 4100. Codes are at most 12 bits, so the tables
  // never need more, and the extra entries are never reached.
  static constexpr int kEntries = 4101;
  static constexpr int kChainLimit = 4100;
  // Room for whole 16-byte copies to run past the image's end.
  static constexpr int kSlack = 32;

  // What this block knows of an entry it defined from a string that already
  // stands in its own output: the entry's string is output[start, start+length).
  struct Span {
    std::uint32_t block;  // the block that defined it; other blocks' spans are stale
    std::int32_t start;
    std::int32_t length;
    std::int16_t first;  // the string's first value
  };

  std::int16_t walkChain(int code, std::int32_t& count);

  const PowerTable& powers_;
  std::array<std::int16_t, kEntries> prefix_{};
  std::array<std::int16_t, kEntries> final_{};
  std::array<Span, kEntries> spans_{};
  std::array<std::int16_t, kEntries> chain_{};
  std::uint32_t block_ = 0;
  std::array<std::uint8_t, kImageSize + kSlack> scratch_{};
  std::array<std::uint8_t, ByteBuffer::kMaxSize + 3 + 8> stream_{};
  ByteBuffer output_;
};

}  // namespace debundle
