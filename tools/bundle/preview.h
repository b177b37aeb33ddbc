// Contact sheets of the 64 x 64 images in WALLS.DAT and BOARDS.DAT, or in
// their archives decoded in memory: the images in a grid, in file order,
// grey or coloured by a palette.
#pragma once

#include <optional>

#include "bundle/packing.h"

namespace debundle {

struct SheetOptions {
  int columns = 16;
  int scale = 1;                   // pixels per image pixel
  std::optional<Bytes> palette;    // 256 RGB entries, 0-255
  std::optional<int> first, last;  // the range drawn, 0-based, inclusive
};

struct Sheet {
  int width;
  int height;
  Bytes rgb;  // row by row, 3 bytes a pixel
};

// The images a file holds, 4,096 bytes each: a .DAT file after its header
// (1,024 bytes in WALLS.DAT, none otherwise), a .BND archive decoded.
Bytes imagesOf(const InputFile& file);

// A palette file: 768 bytes of RGB, either 6-bit (every value up to 63,
// as VGA takes them) or 8-bit; returned as 8-bit.
Bytes readPalette(const InputFile& file);

Sheet drawSheet(const InputFile& source, const Bytes& images, const SheetOptions& options);

}  // namespace debundle
