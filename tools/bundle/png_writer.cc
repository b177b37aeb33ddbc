#include "bundle/png_writer.h"

#include <png.h>

#include <array>

namespace debundle {
namespace {

void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void noFlush(png_structp) {}

// `pixels` row by row: three bytes a pixel for RGB, one index for palette
// colour, whose `palette` holds 256 RGB entries.
Bytes encode(int width, int height, int colourType, const Bytes& pixels, const Bytes* palette) {
  const std::size_t rowBytes =
      static_cast<std::size_t>(width) * (colourType == PNG_COLOR_TYPE_RGB ? 3 : 1);
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    raiseRefusal("cannot make a PNG: out of memory");
  }
  // libpng reports its errors by a long jump back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    raiseRefusal("cannot make a PNG");
  }
  png_set_write_fn(png, &file, appendToBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 256> colours{};
  if (palette) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {(*palette)[3 * i], (*palette)[3 * i + 1], (*palette)[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * rowBytes]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

}  // namespace

Bytes encodePng(const Sheet& sheet) {
  return encode(sheet.width, sheet.height, PNG_COLOR_TYPE_RGB, sheet.rgb, nullptr);
}

Bytes encodeIndexedPng(const IndexedImage& image) {
  return encode(image.width, image.height, PNG_COLOR_TYPE_PALETTE, image.pixels, &image.palette);
}

}  // namespace debundle
