/*
 * Turns a file into a 768-byte RGB palette, or builds a grey one. readPalette tests for the PNG
 * and GIF signatures first, since raw RGB has none and is known only by its length.
 */
#include "bundle/palette_file.h"

#include <algorithm>
#include <string_view>

#include "bundle/gif_codec.h"
#include "bundle/png_reader.h"

namespace debundle {
namespace {

constexpr int kSixBitTop = 63;
constexpr std::string_view kGifSignatures[] = {"GIF87a", "GIF89a"};

Bytes rawPalette(const InputFile& file) {
  if (file.bytes.size() != kPaletteSize) {
    refuse(file.name, "is " + withThousands(static_cast<std::int64_t>(file.bytes.size())) +
                          " bytes long; a palette is 768 bytes of RGB");
  }
  Bytes palette = file.bytes;
  // One value above 63 marks the whole file as 8-bit, and it is then returned unchanged.
  if (std::all_of(palette.begin(), palette.end(), [](std::uint8_t v) { return v <= kSixBitTop; })) {
    // Adding half the divisor rounds to nearest: 63 gives 255, and 32 gives 8191 / 63 = 130.
    for (auto& v : palette) v = static_cast<std::uint8_t>((v * 255 + kSixBitTop / 2) / kSixBitTop);
  }
  return palette;
}

Bytes pngPalette(const InputFile& file) {
  Bytes colours = readPngPalette(file);
  // Tested before the resize, which would turn a missing palette into 256 black entries.
  if (colours.empty()) {
    refuse(file.name, "is a PNG without a palette (no PLTE chunk); give an indexed PNG");
  }
  colours.resize(kPaletteSize, 0);  // fewer than 256 padded with black
  return colours;
}

}  // namespace

Bytes readPalette(const InputFile& file) {
  if (isPng(file.bytes)) return pngPalette(file);
  for (std::string_view gif : kGifSignatures) {
    if (hasText(file.bytes, 0, gif)) return decodeGif(file).palette;
  }
  return rawPalette(file);
}

Bytes greyPalette() {
  Bytes palette;
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    palette.insert(palette.end(), 3, static_cast<std::uint8_t>(i));
  }
  return palette;
}

}  // namespace debundle
