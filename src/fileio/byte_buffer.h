// ByteBuffer: the byte string in which all data travels, 0 to 32,767 bytes,
// with 1-based positions. Every operation outside its limits raises
// "Illegal function call" at the caller's place; a buffer that cannot be
// allocated raises "Out of string space".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/failure.h"

namespace debundle {

class ByteBuffer {
 public:
  static constexpr int kMaxSize = 32767;

  ByteBuffer() = default;
  // The bytes of a fixed text such as "RIFF"; the text must fit a buffer.
  static ByteBuffer ofText(std::string_view text, const Where& where = Where::current());
  static ByteBuffer ofBytes(std::span<const std::uint8_t> bytes,
                            const Where& where = Where::current());

  int size() const { return static_cast<int>(bytes_.size()); }
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  bool operator==(const ByteBuffer&) const = default;

 private:
  ByteBuffer(std::size_t count, const Where& where);
  std::vector<std::uint8_t> bytes_;

  friend ByteBuffer zeros(std::int64_t count, const Where& where);
};

// Any count is taken whole: one outside 0 to kMaxSize fails, never wraps.
ByteBuffer zeros(std::int64_t count, const Where& where = Where::current());
inline int size(const ByteBuffer& buffer) {
  return buffer.size();
}
int byteAt(const ByteBuffer& buffer, int position, const Where& where = Where::current());
ByteBuffer slice(const ByteBuffer& buffer, int start, int count,
                 const Where& where = Where::current());
ByteBuffer tail(const ByteBuffer& buffer, int count, const Where& where = Where::current());
void overwrite(ByteBuffer& target, int start, int count, const ByteBuffer& source,
               const Where& where = Where::current());
ByteBuffer concat(const ByteBuffer& a, const ByteBuffer& b, const Where& where = Where::current());
ByteBuffer fromByte(int value, const Where& where = Where::current());

std::int16_t getInt16(const ByteBuffer& buffer, const Where& where = Where::current());
std::int32_t getInt32(const ByteBuffer& buffer, const Where& where = Where::current());
ByteBuffer int16Bytes(std::int16_t value);
ByteBuffer int32Bytes(std::int32_t value);

}  // namespace debundle
