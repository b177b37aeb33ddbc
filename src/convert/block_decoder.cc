#include "convert/block_decoder.h"

#include <algorithm>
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

std::uint32_t load32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Copies `count` bytes forward from `from` to `to` in the same buffer, as a
// byte-by-byte copy would: a string may end with the byte it is writing first.
// Whole 16-byte pieces where the two are far enough apart; the buffer has
// room for the last piece to run past the end.
void copyForward(std::uint8_t* to, const std::uint8_t* from, int count) {
  if (to - from >= 16) {
    for (int i = 0; i < count; i += 16) std::memcpy(to + i, from + i, 16);
  } else {
    for (int i = 0; i < count; ++i) to[i] = from[i];
  }
}

}  // namespace

void BlockDecoder::startConversion() {
  for (int entry = 0; entry < kEntries; ++entry) {
    const auto own = static_cast<std::int16_t>(entry < kFirstEntry ? entry : 0);
    prefix_[entry] = own;
    final_[entry] = own;
    spans_[entry].block = 0;
  }
  block_ = 0;
  scratch_.fill(0);
  output_ = zeros(kImageSize);
}

// The plain walk for codes whose string does not yet stand in this block's
// output (codes above the next entry, chains through entries left by earlier
// blocks): the chain is pushed last byte first, at most kChainLimit deep,
// then emitted in order. A value that is not a byte fails where it would be
// stored. Returns the string's first value.
std::int16_t BlockDecoder::walkChain(int code, std::int32_t& count) {
  int x = code;
  int depth = 0;
  while (x >= kFirstEntry && depth < kChainLimit) {
    chain_[static_cast<std::size_t>(depth++)] = final_[static_cast<std::size_t>(x)];
    x = prefix_[static_cast<std::size_t>(x)];
  }
  chain_[static_cast<std::size_t>(depth)] = prefix_[static_cast<std::size_t>(x)];
  for (int i = depth; i >= 0; --i, ++count) {
    if (count >= kImageSize) continue;
    const int value = chain_[static_cast<std::size_t>(i)];
    if (value > 255) fail(FailureCode::IllegalFunctionCall);
    scratch_[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(value);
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
  std::fill(stream_.begin() + streamSize, stream_.end(), 0);  // for whole-word loads
  ++block_;

  const int codes = lastEntry >= kFirstEntry ? lastEntry - (kFirstEntry - 1) : 1;
  int width = kFirstWidth;
  std::uint32_t mask = static_cast<std::uint32_t>(powers_[kFirstWidth] - 1);
  int widenAt = powers_[kFirstWidth];
  int bitPosition = 0;
  std::int32_t count = 0;
  std::uint8_t* const out = scratch_.data();
  for (int next = kFirstEntry; next < kFirstEntry + codes; ++next) {
    const int byte = bitPosition >> 3;
    const int bit = bitPosition & 7;
    // Two bytes are always read, a third only when the code reaches into it.
    if (byte + 1 >= streamSize || (bit + width > 16 && byte + 2 >= streamSize)) {
      fail(FailureCode::IllegalFunctionCall);
    }
    const int code =
        static_cast<int>((load32(&stream_[static_cast<std::size_t>(byte)]) >> bit) & mask);
    bitPosition += width;
    prefix_[static_cast<std::size_t>(next)] = static_cast<std::int16_t>(code);

    const std::int32_t start = count;
    std::int16_t first;
    bool knownSpan = true;
    if (code < kFirstEntry) {
      if (count < kImageSize) out[count] = static_cast<std::uint8_t>(code);
      ++count;
      first = static_cast<std::int16_t>(code);
    } else if (const Span& span = spans_[static_cast<std::size_t>(code)]; span.block == block_) {
      if (count < kImageSize) {
        copyForward(out + count, out + span.start, std::min(span.length, kImageSize - count));
      }
      count += span.length;
      first = span.first;
    } else {
      first = walkChain(code, count);
      knownSpan = false;
    }
    if (knownSpan) {
      // The new entry's last byte is the next string's first, which will
      // stand right after this string.
      spans_[static_cast<std::size_t>(next)] = {block_, start, count - start + 1, first};
    }
    final_[static_cast<std::size_t>(next - 1)] = first;
    final_[static_cast<std::size_t>(next)] = first;
    if (next + 1 >= widenAt && ++width < static_cast<int>(powers_.size())) {
      mask = static_cast<std::uint32_t>(powers_[static_cast<std::size_t>(width)] - 1);
      widenAt = powers_[static_cast<std::size_t>(width)];
    }
  }
  std::copy_n(scratch_.begin(), std::min(count, kImageSize), output_.bytes().begin());
  return output_;
}

}  // namespace debundle
