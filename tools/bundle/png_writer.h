// Images as PNG files, written by libpng: 8-bit palette colour with all 256
// entries in index order, so that an image editor keeps each pixel's index.
#pragma once

#include "bundle/indexed_image.h"
#include "bundle/packing.h"

namespace debundle {

Bytes encodeIndexedPng(const IndexedImage& image);

}  // namespace debundle
