// Generated 4096-byte images (64 x 64 pixels, one byte each) for sample
// archives, tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/wall_board_format.h"

namespace debundle {

using Image = std::vector<std::uint8_t>;

// Every pixel the same: the run-heavy extreme.
Image runImage(std::uint8_t value);

// 8 x 8 tiles of a few colours with one pixel in twenty of random noise:
// what wall and board images look like to the decoder.
Image tiledImage(unsigned seed);

// Random pixels from `colours` values; 256 colours is incompressible.
Image noiseImage(unsigned seed, int colours = 256);

}  // namespace debundle
