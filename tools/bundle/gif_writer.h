// A small GIF87a writer for generated pictures: one image of 8-bit pixels
// with a 256-colour global palette.
#pragma once

#include <array>

#include "bundle/packing.h"

namespace debundle {

struct GifPicture {
  int width;
  int height;
  std::array<std::uint8_t, 3 * 256> palette;  // red, green, blue per colour
  Bytes pixels;                               // width x height, row by row
};

Bytes writeGif(const GifPicture& picture);

}  // namespace debundle
