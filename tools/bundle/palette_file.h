// The palettes that colour the images of walls and boards: read from a
// file a modder has, told apart by its first bytes. A PNG gives its PLTE
// chunk, a GIF the colours of its first image (its own table, or else the
// global one), anything else is 768 bytes of RGB.
// Grey (index i as i, i, i) when none is given.
#pragma once

#include "bundle/indexed_image.h"
#include "bundle/packing.h"

namespace debundle {

// 256 RGB entries, 0-255 each: from a PNG's PLTE (fewer entries padded
// with black; a PNG without one refused), or from 768 bytes of RGB, either
// 6-bit (every value up to 63, as VGA takes them) or 8-bit; or from a GIF.
Bytes readPalette(const InputFile& file);

Bytes greyPalette();

}  // namespace debundle
