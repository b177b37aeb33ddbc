// Three GIF pictures into TANVO.BND, each padded with zeros to its fixed
// size.
#pragma once

#include <cstddef>
#include <span>

#include "bundle/packing.h"

namespace debundle {

// Picture `index` (0 to 2) as the archive stores it: a GIF that giflib
// reads, as given (so that what unpack wrote packs back to the same bytes),
// padded with zeros to the picture's size; one too large for that without
// the bytes after its trailer, where that fits (another picture as unpack
// wrote it, padding and all). Refused when giflib cannot read it or it does
// not fit; a GIF too large is not encoded again, which would gain little
// and could drop what its maker put in (frames, comments).
Bytes paddedPicture(const InputFile& gif, std::size_t index);

Bytes packPictures(std::span<const InputFile> pictures);

}  // namespace debundle
