// A picture of palette indices: what an indexed PNG and a GIF both hold.
#pragma once

#include "bundle/packing.h"

namespace debundle {

struct IndexedImage {
  int width;
  int height;
  Bytes palette;  // 256 RGB entries, 0-255
  Bytes pixels;   // width x height indices, row by row
};

}  // namespace debundle
