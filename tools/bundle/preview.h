// Contact sheets of the 64 x 64 images in WALLS.DAT and BOARDS.DAT, or in
// their archives decoded in memory: the images in a grid, in file order,
// grey or coloured by a palette.
#pragma once

#include <optional>
#include <string>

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

struct Images {
  Bytes bytes;  // 4,096 a piece
  // For an archive that debundle stops in: its failure report. The images
  // are then those it writes before.
  std::optional<std::string> stop;
};

// The images a file holds: a .DAT file's after its header (1,024 bytes in
// WALLS.DAT, none otherwise); for WALLS.BND or BOARDS.BND, those of the file
// debundle writes from it.
Images imagesOf(const InputFile& file);

// A palette file: 768 bytes of RGB, either 6-bit (every value up to 63,
// as VGA takes them) or 8-bit; returned as 8-bit.
Bytes readPalette(const InputFile& file);

Sheet drawSheet(const InputFile& source, const Bytes& images, const SheetOptions& options);

}  // namespace debundle
