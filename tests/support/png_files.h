// PNG files of any colour type and bit depth for the tests, written by
// libpng from plain sample values.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bundle/packing.h"

namespace debundle::testing {

struct PngLayout {
  int width = 64;
  int height = 64;
  int colourType;  // PNG_COLOR_TYPE_...
  int bitDepth;
  // Each pixel's channels in turn, row by row, each 0 to 2^bitDepth - 1.
  std::vector<std::uint16_t> samples = {};
  Bytes palette = {};  // RGB entries, for indexed colour
  // tRNS: each palette entry's alpha, or for grey and RGB the one
  // transparent colour's channels.
  std::optional<std::vector<std::uint16_t>> transparency = std::nullopt;
  bool interlaced = false;
};

Bytes pngFile(const PngLayout& layout);

// The samples a pixel of the colour type has: 1 to 4.
int channelsOf(int colourType);

}  // namespace debundle::testing
