// Images as PNG files, written by libpng: 8-bit palette colour with all 256
// entries in index order, so that an image editor keeps each pixel's index.
#pragma once

#include "bundle/packing.h"

namespace debundle {

struct IndexedImage {
  int width;
  int height;
  Bytes palette;  // 256 RGB entries, 0-255
  Bytes pixels;   // width x height indices, row by row
};

Bytes encodeIndexedPng(const IndexedImage& image);

}  // namespace debundle
