/*
 * Builds a PNG in memory from a layout's samples, so tests can reach colour types and bit depths
 * of their choice. The samples are first packed into rows, then libpng writes the chunks through a
 * callback that appends to the result. Errors raised by libpng become test failures. The layout
 * must hold width times channels times height samples, since packing indexes them unchecked.
 */
#include "support/png_files.h"

#include <gtest/gtest.h>
#include <png.h>

namespace debundle::testing {
namespace {

// libpng calls this for each piece of output; the io pointer is the Bytes that pngFile registered.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// One row's samples as PNG stores them: below 8 bits packed from the high
// bit down, 16 bits high byte first.
Bytes packedRow(const PngLayout& layout, std::size_t first, std::size_t count) {
  Bytes row;
  // 8 means no byte has room, so the first sample opens one. Each row starts a byte of its own,
  // and unused low bits at its end stay zero.
  int filled = 8;
  for (std::size_t i = first; i < first + count; ++i) {
    const std::uint16_t sample = layout.samples[i];
    if (layout.bitDepth == 16) {
      row.insert(row.end(), {static_cast<std::uint8_t>(sample >> 8),
                             static_cast<std::uint8_t>(sample & 0xFF)});
    } else if (layout.bitDepth == 8) {
      row.push_back(static_cast<std::uint8_t>(sample));
    } else {
      if (filled == 8) {
        row.push_back(0);
        filled = 0;
      }
      filled += layout.bitDepth;
      // At 2 bits, samples 3 then 1 give 3 << 6 = 0xC0, then 1 << 4 = 0x10, so the byte is 0xD0.
      row.back() = static_cast<std::uint8_t>(row.back() | sample << (8 - filled));
    }
  }
  return row;
}

}  // namespace

int channelsOf(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    // Grey and indexed colour both have one sample per pixel.
    default:
      return 1;
  }
}

Bytes pngFile(const PngLayout& layout) {
  const auto perRow = static_cast<std::size_t>(layout.width * channelsOf(layout.colourType));
  std::vector<Bytes> rows;
  for (int y = 0; y < layout.height; ++y) rows.push_back(packedRow(layout, perRow * y, perRow));
  // The pointers lead into rows, which must stay unchanged until the image is written.
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());

  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, a libpng error in the calls below jumps back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng cannot write the PNG";
    return file;
  }
  png_set_write_fn(png, &file, appendToBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  // An incomplete last entry is dropped: 7 palette bytes give two colours.
  for (std::size_t i = 0; i + 2 < layout.palette.size(); i += 3) {
    colours.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
  }
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  Bytes alphas;
  png_color_16 colour{};
  if (layout.transparency) {
    const std::vector<std::uint16_t>& t = *layout.transparency;
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
      alphas.assign(t.begin(), t.end());
    } else if (layout.colourType == PNG_COLOR_TYPE_GRAY) {
      colour.gray = t[0];
    } else {
      // png_color_16 runs index, red, green, blue, grey.
      colour = {0, t[0], t[1], t[2], 0};
    }
    png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(),
                 static_cast<int>(alphas.size()), alphas.empty() ? &colour : nullptr);
  }
  png_write_info(png, info);
  // For Adam7 libpng makes the passes itself from these full rows.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

}  // namespace debundle::testing
