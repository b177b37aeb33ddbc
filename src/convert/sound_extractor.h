// Conversion 5: SOUNDS.BND into one RIFF WAVE file (8-bit mono PCM at
// 11,025 Hz) per sound, named from the built-in list of 33 names.
#pragma once

#include "convert/conversion.h"
#include "convert/sound_format.h"

namespace debundle {

void extractSounds(Conversion& conversion);

}  // namespace debundle
