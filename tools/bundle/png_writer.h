// Images as PNG files, written by libpng: a sheet as 8-bit RGB, an indexed
// image as 8-bit palette colour with all 256 entries in index order, so that
// an image editor keeps each pixel's index.
#pragma once

#include "bundle/preview.h"

namespace debundle {

struct IndexedImage {
  int width;
  int height;
  Bytes palette;  // 256 RGB entries, 0-255
  Bytes pixels;   // width x height indices, row by row
};

Bytes encodePng(const Sheet& sheet);

Bytes encodeIndexedPng(const IndexedImage& image);

}  // namespace debundle
