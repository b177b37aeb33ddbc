/*
 * Makes byte buffers and works on them, with positions counted from 1 and sizes limited to
 * kMaxSize. The functions here create buffers through zeros, which enforces the limit, and ofBytes
 * fills one by copying. Requests out of range either fail or are clipped: byteAt is strict about
 * its position, while slice, tail and overwrite cut a count that is too large.
 */
#include "fileio/byte_buffer.h"

#include <algorithm>

#include "base/int_fields.h"

namespace debundle {

ByteBuffer::ByteBuffer(std::size_t count, const Where& where) {
  allocateAt(where, [&] { bytes_.resize(count); });
}

ByteBuffer zeros(std::int64_t count, const Where& where) {
  // The check runs on the 64-bit count, so a negative or huge file length is refused before the
  // cast.
  if (count < 0 || count > ByteBuffer::kMaxSize) fail(FailureCode::IllegalFunctionCall, where);
  return ByteBuffer(static_cast<std::size_t>(count), where);
}

ByteBuffer ByteBuffer::ofBytes(std::span<const std::uint8_t> bytes, const Where& where) {
  // Clamping to kMaxSize + 1 keeps the cast to int from wrapping and still makes zeros refuse an
  // oversized input.
  ByteBuffer buffer =
      zeros(static_cast<int>(std::min<std::size_t>(bytes.size(), kMaxSize + 1)), where);
  std::copy(bytes.begin(), bytes.end(), buffer.bytes_.begin());
  return buffer;
}

ByteBuffer ByteBuffer::ofText(std::string_view text, const Where& where) {
  return ofBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, where);
}

int byteAt(const ByteBuffer& buffer, int position, const Where& where) {
  if (position < 1 || position > buffer.size()) fail(FailureCode::IllegalFunctionCall, where);
  return buffer.bytes()[static_cast<std::size_t>(position - 1)];
}

ByteBuffer slice(const ByteBuffer& buffer, int start, int count, const Where& where) {
  if (start < 1 || count < 0) fail(FailureCode::IllegalFunctionCall, where);
  // A start past the end yields an empty buffer; with 5 bytes, start 4 and count 10 give 2 bytes.
  const int available = std::max(0, buffer.size() - start + 1);
  return ByteBuffer::ofBytes(
      buffer.bytes().subspan(std::min(start - 1, buffer.size()), std::min(count, available)),
      where);
}

ByteBuffer tail(const ByteBuffer& buffer, int count, const Where& where) {
  if (count < 0) fail(FailureCode::IllegalFunctionCall, where);
  return ByteBuffer::ofBytes(buffer.bytes().last(std::min(count, buffer.size())), where);
}

void overwrite(ByteBuffer& target, int start, int count, const ByteBuffer& source,
               const Where& where) {
  if (start < 1 || count < 0 || start > target.size()) {
    fail(FailureCode::IllegalFunctionCall, where);
  }
  // The target never grows: writing 6 bytes at position 3 of a 5-byte target moves only 3.
  const int moved = std::min({count, target.size() - start + 1, source.size()});
  std::copy_n(source.bytes().begin(), moved, target.bytes().begin() + (start - 1));
}

ByteBuffer concat(const ByteBuffer& a, const ByteBuffer& b, const Where& where) {
  if (a.size() + b.size() > ByteBuffer::kMaxSize) fail(FailureCode::IllegalFunctionCall, where);
  ByteBuffer joined = zeros(a.size() + b.size(), where);
  // The inner copy runs first and returns the end of a's bytes, which is where b's begin.
  std::copy(b.bytes().begin(), b.bytes().end(),
            std::copy(a.bytes().begin(), a.bytes().end(), joined.bytes().begin()));
  return joined;
}

ByteBuffer fromByte(int value, const Where& where) {
  if (value < 0 || value > 255) fail(FailureCode::IllegalFunctionCall, where);
  const std::uint8_t byte = static_cast<std::uint8_t>(value);
  return ByteBuffer::ofBytes({&byte, 1}, where);
}

std::int16_t getInt16(const ByteBuffer& buffer, const Where& where) {
  // A longer buffer is accepted, and decoding starts at its first byte.
  if (buffer.size() < 2) fail(FailureCode::IllegalFunctionCall, where);
  return decodeInt16(buffer.bytes().data());
}

std::int32_t getInt32(const ByteBuffer& buffer, const Where& where) {
  if (buffer.size() < 4) fail(FailureCode::IllegalFunctionCall, where);
  return decodeInt32(buffer.bytes().data());
}

ByteBuffer int16Bytes(std::int16_t value) {
  std::uint8_t bytes[2];
  encodeInt16(bytes, value);
  return ByteBuffer::ofBytes(bytes);
}

ByteBuffer int32Bytes(std::int32_t value) {
  std::uint8_t bytes[4];
  encodeInt32(bytes, value);
  return ByteBuffer::ofBytes(bytes);
}

}  // namespace debundle
