/*
 * Checks that readPalette turns a raw 768-byte file, a PNG or a GIF into 768 bytes of 8-bit RGB,
 * and that unusable input is refused with an exact message. pngFile has libpng write a small PNG
 * into memory through appendToBytes, and paddedPalette computes the colours expected back from it.
 * Both use the same formula for entry i, so the table of cases can compare them directly.
 */
#include "bundle/palette_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include "bundle/gif_codec.h"
#include "bundle/png_writer.h"
#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// libpng hands over its output in pieces; the io pointer is the Bytes given to png_set_write_fn,
// and appending keeps the pieces in file order.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// A 2 x 1 PNG of `colourType` with a PLTE of `entries` colours (none when
// 0), entry i being (i, 2i, 3i) modulo 256.
Bytes pngFile(int colourType, int entries) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &file, appendToBytes, nullptr);
  png_set_IHDR(png, info, 2, 1, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (int i = 0; i < entries; ++i) {
    colours.push_back(
        {static_cast<png_byte>(i), static_cast<png_byte>(2 * i), static_cast<png_byte>(3 * i)});
  }
  // An RGB PNG may go without PLTE, which is how the refusal case with 0 entries is made.
  if (entries > 0) png_set_PLTE(png, info, colours.data(), entries);
  png_write_info(png, info);
  // Six bytes make two RGB pixels; an indexed row takes the first two, and index 1 is within the
  // 5-entry palette.
  Bytes row(6, 1);
  png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

// (i, 2i, 3i) for the first `entries`, black after them.
Bytes paddedPalette(int entries) {
  Bytes palette(768, 0);
  for (int i = 0; i < entries; ++i) {
    palette[3 * i] = static_cast<std::uint8_t>(i);
    palette[3 * i + 1] = static_cast<std::uint8_t>(2 * i);
    palette[3 * i + 2] = static_cast<std::uint8_t>(3 * i);
  }
  return palette;
}

TEST(PaletteFile, ReadByWhatTheFileIs) {
  Bytes sixBit(768), eightBit(768);
  for (std::size_t i = 0; i < 768; ++i) {
    sixBit[i] = static_cast<std::uint8_t>(i % 64);
    eightBit[i] = static_cast<std::uint8_t>(i % 256);
  }
  Bytes sixBitAsEight(768);
  for (std::size_t i = 0; i < 768; ++i) {
    // Adding 31, half of 63, rounds to the nearest level: 1 gives 286 / 63 = 4, and 63 gives 255.
    sixBitAsEight[i] = static_cast<std::uint8_t>((i % 64 * 255 + 31) / 63);
  }
  const IndexedImage indexed{1, 1, paddedPalette(256), Bytes{5}};
  // The GIF that uses index 5 needs 3 bits, so its table has 8 entries and the other 248 come back
  // black.
  const struct {
    const char* what;
    Bytes file;
    Bytes palette;
  } cases[] = {
      {"6-bit RGB, scaled to 0-255", sixBit, sixBitAsEight},
      {"8-bit RGB, as it is", eightBit, eightBit},
      {"all zero, the same either way", Bytes(768), Bytes(768)},
      {"a PNG's whole palette", encodeIndexedPng(indexed), indexed.palette},
      {"a PNG of 5 colours, padded with black", pngFile(PNG_COLOR_TYPE_PALETTE, 5),
       paddedPalette(5)},
      {"an RGB PNG's suggested palette", pngFile(PNG_COLOR_TYPE_RGB, 16), paddedPalette(16)},
      // giflib writes the smallest table that holds the indices used.
      {"a GIF's whole colour table", encodeGif87a({1, 1, paddedPalette(256), Bytes{255}}),
       paddedPalette(256)},
      {"a GIF of 8 colours, padded with black", encodeGif87a({1, 1, paddedPalette(256), Bytes{5}}),
       paddedPalette(8)},
  };
  for (const auto& c : cases) EXPECT_EQ(readPalette({"P", c.file}), c.palette) << c.what;
}

TEST(PaletteFile, Refusals) {
  Bytes truncated = pngFile(PNG_COLOR_TYPE_PALETTE, 5);
  // The signature and IHDR take 33 bytes, so 40 ends inside the next chunk's length and type
  // fields.
  truncated.resize(40);  // within the PLTE chunk
  Bytes badCrc = pngFile(PNG_COLOR_TYPE_PALETTE, 5);
  // Offset 16 follows the 8-byte signature and IHDR's 4-byte length and 4-byte type.
  badCrc[12 + 4] ^= 1;  // a byte of IHDR's data: its check no longer holds
  const struct {
    Bytes file;
    std::string refusal;
  } cases[] = {
      {Bytes(767), "P: is 767 bytes long; a palette is 768 bytes of RGB"},
      {{}, "P: is 0 bytes long; a palette is 768 bytes of RGB"},
      {pngFile(PNG_COLOR_TYPE_RGB, 0),
       "P: is a PNG without a palette (no PLTE chunk); give an indexed PNG"},
      {truncated, "P: cannot be read as a PNG: the file ends early"},
      {badCrc, "P: cannot be read as a PNG: IHDR: CRC error"},
      {textBytes("GIF87a"),
       "P: is not a GIF that giflib reads: it ends early, after 6 bytes (giflib: No screen "
       "descriptor detected)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalOf([&] { readPalette({"P", c.file}); }), c.refusal);
  }
}

TEST(PaletteFile, GreyIsEachIndexAsItsLevel) {
  const Bytes grey = greyPalette();
  ASSERT_EQ(grey.size(), 768u);
  // Three bytes share a level: 0 to 2 hold 0, and 765 to 767 hold 255.
  for (std::size_t i = 0; i < 768; ++i) EXPECT_EQ(grey[i], i / 3) << i;
}

}  // namespace
}  // namespace debundle
