// PNG files read back in tests as an image editor reads them: the palette
// and the indices as they are stored, through libpng's own row interface,
// without any conversion.
#pragma once

#include "bundle/png_writer.h"

namespace debundle::testing {

// A failure of the test when the file is not an 8-bit palette PNG that
// libpng reads.
IndexedImage readIndexedPng(const Bytes& file);

}  // namespace debundle::testing
