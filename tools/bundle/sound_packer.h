// WAV files (8-bit mono PCM at 11,025 Hz) into SOUNDS.BND. The archive holds
// no names: debundle names the sounds by their position in its list. So a
// file named after a sound of the list (BARK.WAV, any case) is placed at
// that sound's position whatever the order given, and a file of any other
// name at its own position; a position left without a file is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "bundle/packing.h"

namespace debundle {

// The samples of a WAV file, or a refusal naming what it is instead.
Bytes waveSamples(const InputFile& wave);

Bytes packSounds(std::span<const InputFile> sounds);

// The position of the sound that the file at `path` is named after, from
// 0, or nothing for a name of no sound.
std::optional<std::size_t> soundPlace(std::string_view path);

}  // namespace debundle
