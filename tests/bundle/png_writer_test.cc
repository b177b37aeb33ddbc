#include "bundle/png_writer.h"

#include <gtest/gtest.h>

#include "support/indexed_png.h"

namespace debundle {
namespace {

using testing::readIndexedPng;

TEST(PngWriter, IndexedImagesKeepEveryIndexAndTheWholePaletteInOrder) {
  // Every index used, and a palette with repeated colours and unused
  // entries: neither may be merged away or reordered.
  IndexedImage image{64, 64, Bytes(768), Bytes(64 * 64)};
  for (std::size_t i = 0; i < 256; ++i) {
    image.palette[3 * i] = static_cast<std::uint8_t>(i < 128 ? 7 : 255 - i);
    image.palette[3 * i + 1] = static_cast<std::uint8_t>(i / 2);
    image.palette[3 * i + 2] = 9;
  }
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>((i * 37) % 256);
  }
  const IndexedImage back = readIndexedPng(encodeIndexedPng(image));
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 64);
  EXPECT_EQ(back.palette, image.palette);
  EXPECT_EQ(back.pixels, image.pixels);
}

}  // namespace
}  // namespace debundle
