#include "convert/block_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "shell/failure.h"

namespace debundle {
namespace {

// A block's code stream: codes of 9 to 12 bits, packed least significant
// bit first, with no clear code and no end code. The k-th code (from 1) is
// 9 bits wide up to k = 256, 10 bits up to 768, 11 up to 1792, then 12.
// Code k defines entry 255 + k: its string is that of code k followed by
// the first byte of the string of code k + 1. The block's word W ahead of
// the stream is the last entry defined, so the block holds W - 255 codes
// (one when W is below 256). Three bytes 0x20 are appended to the stream,
// so a stream shorter than its codes need reads them before it fails.
constexpr std::uint8_t kStreamFill = 0x20;
constexpr int kStreamFillCount = 3;
constexpr int kFirstEntry = 256;
constexpr int kFirstWidth = 9;
constexpr int kLastEntryLimit = 4096;
constexpr int kLoadPadding = 4;

std::uint32_t load32(const std::uint8_t* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

// Copies a string of `length` bytes that fits the buffer in whole 16-byte
// pieces, each read before it is written. The source lies before the
// target; it reaches the target only when the string ends with the byte it
// starts with (a code naming the entry the previous code began), and then
// only that last byte is patched. Pieces may run past the string's end:
// the buffer has room for it, and later strings overwrite what they leave.
void copyString(std::uint8_t* to, const std::uint8_t* from, int length) {
  std::uint8_t piece[16];
  for (int i = 0; i < length; i += 16) {
    std::memcpy(piece, from + i, 16);
    std::memcpy(to + i, piece, 16);
  }
}

}  // namespace

void BlockDecoder::startConversion() {
  for (int entry = 0; entry < kEntries; ++entry) {
    const bool single = entry < kFirstEntry;
    const auto own = static_cast<std::int16_t>(single ? entry : 0);
    prefix_[entry] = own;
    final_[entry] = own;
    spans_[entry] = {entry, single ? 1 : 0, own};
    if (single) buffer_[entry] = static_cast<std::uint8_t>(entry);
  }
  std::fill(buffer_.begin() + kOutputStart, buffer_.end(), 0);
  output_ = zeros(kImageSize);
}

// The plain walk for codes whose string does not stand in the buffer (codes
// above the next entry, chains through entries left by earlier blocks): the
// chain is pushed last byte first, at most kChainLimit deep, then emitted in
// order. A value that is not a byte fails where it would be stored. Returns
// the string's first value.
std::int16_t BlockDecoder::walkChain(int code, std::int32_t& count) {
  int x = code;
  int depth = 0;
  while (x >= kFirstEntry && depth < kChainLimit) {
    chain_[static_cast<std::size_t>(depth++)] = final_[static_cast<std::size_t>(x)];
    x = prefix_[static_cast<std::size_t>(x)];
  }
  chain_[static_cast<std::size_t>(depth)] = prefix_[static_cast<std::size_t>(x)];
  std::uint8_t* const out = buffer_.data() + kOutputStart;
  for (int i = depth; i >= 0; --i, ++count) {
    if (count >= kImageSize) continue;
    const int value = chain_[static_cast<std::size_t>(i)];
    if (value > 255) fail(FailureCode::IllegalFunctionCall);
    out[count] = static_cast<std::uint8_t>(value);
  }
  return static_cast<std::int16_t>(x);
}

const ByteBuffer& BlockDecoder::decodeBlock(std::int16_t lastEntry, const ByteBuffer& stream) {
  // Past entry 4095 codes would need 13 bits, which the format never has.
  if (lastEntry >= kLastEntryLimit) fail(FailureCode::IllegalFunctionCall);
  // The stream and its three fill bytes must fit one buffer.
  if (stream.size() > ByteBuffer::kMaxSize - kStreamFillCount) {
    fail(FailureCode::IllegalFunctionCall);
  }
  const int streamSize = stream.size() + kStreamFillCount;
  std::copy(stream.bytes().begin(), stream.bytes().end(), stream_.begin());
  std::fill_n(stream_.begin() + stream.size(), kStreamFillCount, kStreamFill);
  // Codes are read as whole 32-bit words: the bytes after the fill are zero.
  std::fill_n(stream_.begin() + streamSize, kLoadPadding, 0);

  const int codes = lastEntry >= kFirstEntry ? lastEntry - (kFirstEntry - 1) : 1;
  int width = kFirstWidth;
  std::uint32_t mask = static_cast<std::uint32_t>(powers_[kFirstWidth] - 1);
  int widenAt = powers_[kFirstWidth];
  int bitPosition = 0;
  std::int32_t count = 0;
  std::uint8_t* const buffer = buffer_.data();
  for (int next = kFirstEntry; next < kFirstEntry + codes; ++next) {
    const int byte = bitPosition >> 3;
    const int bit = bitPosition & 7;
    // Two bytes are always read, a third only when the code reaches into it.
    if (byte + 2 >= streamSize &&
        (byte + 1 >= streamSize || (bit + width > 16 && byte + 2 >= streamSize))) {
      fail(FailureCode::IllegalFunctionCall);
    }
    const int code =
        static_cast<int>((load32(&stream_[static_cast<std::size_t>(byte)]) >> bit) & mask);
    bitPosition += width;
    prefix_[static_cast<std::size_t>(next)] = static_cast<std::int16_t>(code);

    // Fields read one by one: copying the whole Span costs a trip through
    // the stack on every code.
    const auto codeIndex = static_cast<std::size_t>(code);
    const std::int32_t length = spans_[codeIndex].length;
    std::int16_t first;
    if (code < next && length > 0) {
      const std::int32_t from = spans_[codeIndex].start;
      first = spans_[codeIndex].first;
      std::uint8_t* const to = buffer + kOutputStart + count;
      if (count + length <= kImageSize) {
        copyString(to, buffer + from, length);
        if (code == next - 1) to[length - 1] = static_cast<std::uint8_t>(first);
      } else {
        // The string runs past the image: copy byte by byte up to its end.
        for (int i = 0; i < kImageSize - count; ++i) to[i] = buffer[from + i];
      }
      // The new entry's last byte is the next string's first, which will
      // stand right after this string.
      spans_[static_cast<std::size_t>(next)] = {kOutputStart + count, length + 1, first};
      count += length;
    } else {
      first = walkChain(code, count);
      spans_[static_cast<std::size_t>(next)].length = 0;
    }
    final_[static_cast<std::size_t>(next - 1)] = first;
    final_[static_cast<std::size_t>(next)] = first;
    if (next + 1 >= widenAt && ++width < static_cast<int>(powers_.size())) {
      mask = static_cast<std::uint32_t>(powers_[static_cast<std::size_t>(width)] - 1);
      widenAt = powers_[static_cast<std::size_t>(width)];
    }
  }
  std::copy_n(buffer_.begin() + kOutputStart, std::min(count, kImageSize), output_.bytes().begin());
  return output_;
}

}  // namespace debundle
