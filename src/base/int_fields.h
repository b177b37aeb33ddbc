// The two integer forms found in archives and outputs: Int16 and Int32,
// little-endian two's complement. Explicit shifts keep them independent of
// the host's byte order. Appending them, and fixed texts, builds a file in
// memory.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace debundle {

inline void encodeInt16(std::uint8_t* out, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out[0] = static_cast<std::uint8_t>(bits);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
}

inline void encodeInt32(std::uint8_t* out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(bits);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
  out[2] = static_cast<std::uint8_t>(bits >> 16);
  out[3] = static_cast<std::uint8_t>(bits >> 24);
}

inline std::int16_t decodeInt16(const std::uint8_t* in) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0]) |
                                   static_cast<std::uint16_t>(in[1] << 8));
}

inline std::int32_t decodeInt32(const std::uint8_t* in) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
      (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24));
}

using Bytes = std::vector<std::uint8_t>;

inline void appendInt16(Bytes& bytes, std::int16_t value) {
  bytes.resize(bytes.size() + 2);
  encodeInt16(&bytes[bytes.size() - 2], value);
}

inline void appendInt32(Bytes& bytes, std::int32_t value) {
  bytes.resize(bytes.size() + 4);
  encodeInt32(&bytes[bytes.size() - 4], value);
}

inline void appendText(Bytes& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

}  // namespace debundle
