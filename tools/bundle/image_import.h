// A file given for one wall or board image, as the image's 4,096 palette
// indices. A PNG, known by its signature, is decoded: an indexed one keeps
// its indices, whatever its palette; any other has each pixel matched to
// the nearest colour of the target palette. Any other file is left as it
// is, for the packer to take as raw indices.
#pragma once

#include <ostream>

#include "bundle/colour_matching.h"
#include "bundle/packing.h"
#include "bundle/palette_file.h"

namespace debundle {

struct ImageConversion {
  Bytes palette = greyPalette();  // 256 RGB entries, 0-255
  bool dither = false;            // Floyd-Steinberg when matching
};

// One import for many images: each distinct colour is matched once.
class ImageImport {
 public:
  // Each conversion is told on `notes`: "bundle: tile.png: 8-bit RGB,
  // matched to the palette".
  ImageImport(const ImageConversion& conversion, std::ostream& notes);

  // `file`, its PNG decoded to 4,096 indices; a 64 x 64 PNG only.
  InputFile operator()(InputFile file);

 private:
  PaletteMatcher matcher_;
  bool dither_;
  std::ostream& notes_;
};

}  // namespace debundle
