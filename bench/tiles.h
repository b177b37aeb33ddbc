// The blocks the decoder benchmarks take in turn: for each shape, 64
// different 64 x 64 tiles, each as the blocks that decode to it (one, or for
// the hostile shapes that need a block before, two) and its pixels.
#pragma once

#include <string>
#include <vector>

#include "bundle/lzw_encoder.h"
#include "bundle/packing.h"

namespace debundle {

struct Tile {
  std::vector<EncodedBlock> blocks;  // decoded in turn on one decoder
  Bytes pixels;                      // what the last block yields
};

struct Shape {
  std::string name;
  std::vector<Tile> tiles;
};

// image-like, run-heavy and incompressible tiles, then the hostile shapes.
std::vector<Shape> benchShapes();

}  // namespace debundle
