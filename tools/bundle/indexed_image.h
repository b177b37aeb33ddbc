// A picture of palette indices: what an indexed PNG and a GIF both hold.
#pragma once

#include "bundle/packing.h"

namespace debundle {

inline constexpr std::size_t kPaletteEntries = 256;
inline constexpr std::size_t kPaletteSize = 3 * kPaletteEntries;  // bytes of RGB

struct IndexedImage {
  int width;
  int height;
  Bytes palette;  // kPaletteEntries RGB entries, 0-255
  Bytes pixels;   // width x height indices, row by row
};

}  // namespace debundle
