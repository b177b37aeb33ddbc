// PNG files read with libpng, for images of a known size or of any size up
// to a limit. An indexed PNG
// gives its indices as stored, whatever its bit depth; any other gives 8-bit
// RGB: grey widened, 16 bits cut to their high 8, and alpha (or a tRNS
// colour) composited over black by libpng, as it stores the colour values.
// Colour chunks (gAMA, iCCP, sRGB) are not applied: colours are taken as
// sRGB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bundle/packing.h"

namespace debundle {

struct PngImage {
  int width;
  int height;
  bool indexed;         // pixels are palette indices; otherwise RGB
  Bytes palette;        // indexed: the PLTE entries, RGB, as many as it has
  bool composited;      // alpha or a transparent colour, over black
  std::string colours;  // "4-bit indexed", "16-bit RGB with alpha", ...
  Bytes pixels;         // row by row: 1 byte a pixel indexed, 3 otherwise
};

// Whether `bytes` start with the PNG signature.
bool isPng(const Bytes& bytes);

// The pixels of the PNG `file`, which must be `width` x `height`: "FILE:
// is 32 x 48 pixels; an image is 64 x 64", or "FILE: cannot be read as a
// PNG: <libpng's reason>". Nothing larger is allocated than the size asked.
PngImage readPng(const InputFile& file, int width, int height);

// The pixels of the PNG `file`, of any size up to `maxPixels` in all:
// "FILE: is 5,000 x 5,000 pixels; at most 16,777,216 pixels are read".
PngImage readPngUpTo(const InputFile& file, std::int64_t maxPixels);

// The PLTE entries of the PNG `file` (RGB, none without a PLTE chunk), from
// the chunks before its image data: "FILE: cannot be read as a PNG:
// <libpng's reason>" where libpng cannot read those.
Bytes readPngPalette(const InputFile& file);

}  // namespace debundle
