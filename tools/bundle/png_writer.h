// A sheet as a PNG file (8-bit RGB), written by libpng.
#pragma once

#include "bundle/preview.h"

namespace debundle {

Bytes encodePng(const Sheet& sheet);

}  // namespace debundle
