// Three GIF pictures into TANVO.BND, each padded with zeros to its fixed
// size.
#pragma once

#include <span>

#include "bundle/packing.h"

namespace debundle {

Bytes packPictures(std::span<const InputFile> pictures);

}  // namespace debundle
