/*
 * Pins the stored form of signed 16- and 32-bit integers: two's complement, low byte first. Each
 * table row is checked in both directions against written-out bytes, so a mistake shared by
 * encoder and decoder shows, where a round trip would hide it. The last test holds the ByteBuffer
 * helpers to the same layout.
 */
#include "base/int_fields.h"

#include <gtest/gtest.h>

#include <array>

#include "fileio/byte_buffer.h"

namespace debundle {
namespace {

struct Int16Case {
  std::int16_t value;
  std::array<std::uint8_t, 2> bytes;
};

TEST(Int16Field, EncodesAndDecodesEveryByte) {
  // 255 and 256 guard the join of the two bytes: a decoder that sign-extended the low byte FF
  // would read FF 00 as -1.
  const Int16Case cases[] = {
      {0, {0x00, 0x00}},      {1, {0x01, 0x00}},      {-1, {0xFF, 0xFF}},
      {-2, {0xFE, 0xFF}},     {0x1234, {0x34, 0x12}}, {32767, {0xFF, 0x7F}},
      {-32768, {0x00, 0x80}}, {255, {0xFF, 0x00}},    {256, {0x00, 0x01}},
  };
  for (const auto& [value, bytes] : cases) {
    std::array<std::uint8_t, 2> encoded{};
    encodeInt16(encoded.data(), value);
    EXPECT_EQ(encoded, bytes) << value;
    EXPECT_EQ(decodeInt16(bytes.data()), value) << value;
  }
}

struct Int32Case {
  std::int32_t value;
  std::array<std::uint8_t, 4> bytes;
};

TEST(Int32Field, EncodesAndDecodesEveryByte) {
  const Int32Case cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}},          {11025, {0x11, 0x2B, 0x00, 0x00}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},         {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {2147483647, {0xFF, 0xFF, 0xFF, 0x7F}}, {-2147483647 - 1, {0x00, 0x00, 0x00, 0x80}},
      {0x00800000, {0x00, 0x00, 0x80, 0x00}},
  };
  for (const auto& [value, bytes] : cases) {
    std::array<std::uint8_t, 4> encoded{};
    encodeInt32(encoded.data(), value);
    EXPECT_EQ(encoded, bytes) << value;
    EXPECT_EQ(decodeInt32(bytes.data()), value) << value;
  }
}

TEST(IntFieldBuffers, MatchTheCodecs) {
  EXPECT_EQ(getInt16(ByteBuffer::ofText("\xFE\xFF")), -2);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  EXPECT_EQ(getInt32(ByteBuffer::ofText(std::string_view("\0\0\0\x80", 4))), -2147483647 - 1);
  EXPECT_EQ(int32Bytes(11025), ByteBuffer::ofText(std::string_view("\x11\x2B\0\0", 4)));
  EXPECT_EQ(int16Bytes(-1), ByteBuffer::ofText("\xFF\xFF"));
}

}  // namespace
}  // namespace debundle
