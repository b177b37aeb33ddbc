// Three GIF pictures into TANVO.BND, each padded with zeros to its fixed
// size.
#pragma once

#include <cstddef>
#include <span>

#include "bundle/packing.h"

namespace debundle {

// Picture `index` (0 to 2) as the archive stores it: the GIF, padded with
// zeros to the picture's size; refused when it is no GIF or does not fit.
Bytes paddedPicture(const InputFile& picture, std::size_t index);

Bytes packPictures(std::span<const InputFile> pictures);

}  // namespace debundle
