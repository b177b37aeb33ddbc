/*
 * Decodes a PNG held in memory through libpng and collects its size, palette and stored indices.
 * libpng pulls the bytes through a callback that moves a position along the caller's file. An
 * error in libpng or in the callback jumps back into the reading function, which frees the libpng
 * structures and records a test failure.
 */
#include "support/indexed_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace debundle::testing {
namespace {

struct MemoryReader {
  const Bytes& file;
  std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // The position never passes the file's size, so the subtraction cannot wrap. png_error does not
  // return, so the copy runs only when all the bytes are there.
  if (length > reader->file.size() - reader->at) png_error(png, "the file ends early");
  std::memcpy(data, reader->file.data() + reader->at, length);
  reader->at += length;
}

}  // namespace

IndexedImage readIndexedPng(const Bytes& file) {
  MemoryReader reader{file};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  IndexedImage image{};
  // This must precede the reading calls, whose errors land here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng cannot read the file";
    return image;
  }
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) {
    image.palette.insert(image.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    // At 8 bits an index takes one byte, so row y starts at y times the width: row 2 of a
    // 64-pixel-wide image starts at 128.
    png_read_row(png, &image.pixels[static_cast<std::size_t>(y) * image.width], nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace debundle::testing
