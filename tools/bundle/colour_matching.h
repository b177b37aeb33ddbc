// RGB pixels to the indices of a 256-colour palette, each the palette
// colour that looks nearest: colours compared in CIELAB (sRGB with the D65
// white) by the CIEDE2000 difference, not by their RGB values. Floyd-
// Steinberg dithering, where asked, spreads each pixel's error in linear
// light, where adding and splitting light is meaningful.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "bundle/packing.h"

namespace debundle {

struct Lab {
  double lightness, a, b;
};

// An 8-bit sRGB colour in CIELAB.
Lab labOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// How different two colours look: the CIEDE2000 colour difference.
double colourDifference(const Lab& x, const Lab& y);

class PaletteMatcher {
 public:
  // `palette`: 256 RGB entries, 0-255.
  explicit PaletteMatcher(const Bytes& palette);

  // The index of the palette colour nearest the colour; of equally near
  // ones, the first.
  std::uint8_t nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

  // `rgb` (3 bytes a pixel, `width` to a row) as palette indices.
  Bytes match(const Bytes& rgb, int width, bool dither);

 private:
  Bytes dithered(const Bytes& rgb, int width);

  struct Entry {
    Lab lab;
    std::uint8_t index;
  };

  Bytes palette_;
  std::array<Entry, 256> byLightness_;                       // the palette's, darkest first
  std::unordered_map<std::uint32_t, std::uint8_t> matched_;  // by 0xRRGGBB
};

}  // namespace debundle
