// WAV files (8-bit mono PCM at 11,025 Hz) into SOUNDS.BND. The archive holds
// no names: debundle names the sounds by their position in its list.
#pragma once

#include <span>

#include "bundle/packing.h"

namespace debundle {

// The samples of a WAV file, or a refusal naming what it is instead.
Bytes waveSamples(const InputFile& wave);

Bytes packSounds(std::span<const InputFile> sounds);

}  // namespace debundle
