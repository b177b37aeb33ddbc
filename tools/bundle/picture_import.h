// A PNG given for one of the three pictures, as the GIF the archive stores:
// an indexed PNG keeps its indices and palette; any other has its colours
// indexed (exactly up to 256, else by giflib's quantiser). giflib encodes
// the result as a GIF87a, which the picture packer then fits into its
// place like any GIF. Any other file is left as it is.
#pragma once

#include <ostream>

#include "bundle/packing.h"

namespace debundle {

// `file`, a PNG encoded as a GIF and named "NAME encoded as a GIF", the
// conversion told on `notes`: "bundle: new.png: 8-bit RGB, 640 x 400,
// encoded as a GIF of 61,404 bytes".
InputFile pictureFromPng(InputFile file, std::ostream& notes);

}  // namespace debundle
