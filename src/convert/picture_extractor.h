// Conversion 6: TANVO.BND into the three pictures 1.GIF, 2.GIF and 3.GIF,
// cut at fixed sizes, each with its GIF signature restored.
#pragma once

#include "convert/conversion.h"
#include "convert/picture_format.h"

namespace debundle {

void extractPictures(Conversion& conversion);

}  // namespace debundle
