// Images as PNG files, written by libpng: a sheet as 8-bit RGB, an indexed
// image as 8-bit palette colour with all 256 entries in index order, so that
// an image editor keeps each pixel's index.
#pragma once

#include "bundle/indexed_image.h"
#include "bundle/preview.h"

namespace debundle {

Bytes encodePng(const Sheet& sheet);

Bytes encodeIndexedPng(const IndexedImage& image);

}  // namespace debundle
