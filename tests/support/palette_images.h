// Palettes of distinct colours and images drawn in them, for the tests and
// benchmarks of images read from PNG.
#pragma once

#include <png.h>

#include <cstdint>
#include <random>
#include <set>
#include <span>

#include "bundle/png_writer.h"

namespace debundle::testing {

// 256 distinct colours, drawn at random from `seed`.
inline Bytes distinctColours(unsigned seed) {
  std::mt19937 random(seed);
  std::set<std::uint32_t> seen;
  Bytes palette;
  while (seen.size() < 256) {
    const std::uint32_t colour = random() & 0xFFFFFF;
    if (!seen.insert(colour).second) continue;
    palette.insert(palette.end(),
                   {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                    static_cast<std::uint8_t>(colour)});
  }
  return palette;
}

// Each index as its palette colour: 3 bytes a pixel.
inline Bytes drawnIn(std::span<const std::uint8_t> indices, const Bytes& palette) {
  Bytes rgb;
  for (const std::uint8_t index : indices) {
    rgb.insert(rgb.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
  }
  return rgb;
}

// 8-bit RGB pixels, row by row, as a PNG written by libpng.
inline Bytes rgbPngFile(int width, int height, const Bytes& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  Bytes file(size);
  png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr);
  file.resize(size);
  return file;
}

// A 64 x 64 image drawn in the palette's colours, as an 8-bit RGB PNG.
inline Bytes rgbPng(std::span<const std::uint8_t> image, const Bytes& palette) {
  return rgbPngFile(64, 64, drawnIn(image, palette));
}

inline Bytes indexedPng(std::span<const std::uint8_t> image, const Bytes& palette) {
  return encodeIndexedPng({64, 64, palette, Bytes(image.begin(), image.end())});
}

}  // namespace debundle::testing
