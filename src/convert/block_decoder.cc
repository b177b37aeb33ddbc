#include "convert/block_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/failure.h"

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
    links_[static_cast<std::size_t>(entry)] = {own, own};
    spans_[entry] = {entry, single ? 1 : 0};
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
  if (count >= kImageSize) return countChain(code, count);
  int x = code;
  int depth = 0;
  while (x >= kFirstEntry && depth < kChainLimit) {
    const Link& link = links_[static_cast<std::size_t>(x)];
    chain_[static_cast<std::size_t>(depth++)] = link.final;
    x = link.prefix;
  }
  chain_[static_cast<std::size_t>(depth)] = links_[static_cast<std::size_t>(x)].prefix;
  std::uint8_t* const out = buffer_.data() + kOutputStart;
  for (int i = depth; i >= 0; --i, ++count) {
    if (count >= kImageSize) continue;
    const int value = chain_[static_cast<std::size_t>(i)];
    if (value > 255) fail(FailureCode::IllegalFunctionCall);
    out[count] = static_cast<std::uint8_t>(value);
  }
  return static_cast<std::int16_t>(x);
}

// Past the image nothing is stored, so only the chain's length and its
// last entry matter. An entry that is its own prefix (a code naming the
// entry it defines) holds the walk until the limit.
std::int16_t BlockDecoder::countChain(int code, std::int32_t& count) {
  int x = code;
  int depth = 0;
  while (x >= kFirstEntry && depth < kChainLimit) {
    const int prefix = links_[static_cast<std::size_t>(x)].prefix;
    if (prefix == x) {
      depth = kChainLimit;
      break;
    }
    x = prefix;
    ++depth;
  }
  count += depth + 1;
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

  // The codes come in runs of one width: a run ends where the next entry
  // number reaches 2^width. Within a run, the codes that begin more than
  // two bytes before the stream's end cannot fail to be read; only the
  // rest are checked.
  const int end = kFirstEntry + (lastEntry >= kFirstEntry ? lastEntry - (kFirstEntry - 1) : 1);
  const int safeBits = 8 * (streamSize - 2);
  Cursor cursor{kFirstEntry, 0, 0, 0};
  for (int width = kFirstWidth; cursor.next < end; ++width) {
    const int runEnd = std::min<int>(end, powers_[static_cast<std::size_t>(width)]);
    const int safeCodes =
        cursor.bitPosition >= safeBits ? 0 : (safeBits - cursor.bitPosition + width - 1) / width;
    const int safeEnd = std::min(runEnd, cursor.next + safeCodes);
    const auto mask = static_cast<std::uint32_t>(powers_[static_cast<std::size_t>(width)] - 1);
    decodeCodes<false>(width, mask, safeEnd, streamSize, cursor);
    decodeCodes<true>(width, mask, runEnd, streamSize, cursor);
  }
  // The last entry's provisional final byte, kept for the blocks after.
  links_[static_cast<std::size_t>(cursor.next - 1)].final = cursor.first;
  lastCount_ = cursor.count;
  std::copy_n(buffer_.begin() + kOutputStart, std::min(cursor.count, kImageSize),
              output_.bytes().begin());
  return output_;
}

// Completes the previous entry with its final byte, the first of the string
// just decoded, and makes the code the new entry's prefix.
inline void BlockDecoder::linkEntry(int next, int code, std::int16_t first) {
  links_[static_cast<std::size_t>(next - 1)].final = first;
  links_[static_cast<std::size_t>(next)].prefix = static_cast<std::int16_t>(code);
}

template <bool kChecked>
void BlockDecoder::decodeCodes(int width, std::uint32_t mask, int end, int streamSize,
                               Cursor& cursor) {
  int bitPosition = cursor.bitPosition;
  std::int32_t count = cursor.count;
  std::int16_t first = cursor.first;
  std::uint8_t* const buffer = buffer_.data();
  for (int next = cursor.next; next < end; ++next) {
    const int byte = bitPosition >> 3;
    const int bit = bitPosition & 7;
    // Two bytes are always read, a third only when the code reaches into it.
    if (kChecked && (byte + 1 >= streamSize || (bit + width > 16 && byte + 2 >= streamSize))) {
      fail(FailureCode::IllegalFunctionCall);
    }
    const int code =
        static_cast<int>((load32(&stream_[static_cast<std::size_t>(byte)]) >> bit) & mask);
    bitPosition += width;

    const auto codeIndex = static_cast<std::size_t>(code);
    const std::int32_t length = spans_[codeIndex].length;
    if (code < next && length > 0) {
      const std::int32_t from = spans_[codeIndex].start;
      first = buffer[from];
      const std::int32_t start = kOutputStart + count;
      if (count + length <= kImageSize) {
        copyString(buffer + start, buffer + from, length);
        if (code == next - 1) buffer[start + length - 1] = static_cast<std::uint8_t>(first);
      } else if (count < kImageSize) {
        // The string runs past the image: only its part up to the end is
        // kept, and that part never reaches the patched last byte.
        copyString(buffer + start, buffer + from, kImageSize - count);
      }
      // The new entry's last byte is the next string's first, which will
      // stand right after this string. Past the image the entry is never
      // copied again; only its first byte, the code's, is needed.
      spans_[static_cast<std::size_t>(next)] = {count < kImageSize ? start : from, length + 1};
      count += length;
      linkEntry(next, code, first);
    } else {
      // The walk may follow the new entry's prefix, and pass the previous
      // entry, whose final byte is still the provisional one: its own first.
      linkEntry(next, code, first);
      first = walkChain(code, count);
      spans_[static_cast<std::size_t>(next)].length = 0;
      links_[static_cast<std::size_t>(next - 1)].final = first;
    }
  }
  cursor = {end, bitPosition, count, first};
}

}  // namespace debundle
