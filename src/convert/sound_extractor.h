// Conversion 5: SOUNDS.BND into one RIFF WAVE file (8-bit mono PCM at
// 11,025 Hz) per sound, named from the built-in list of 33 names.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "convert/conversion.h"

namespace debundle {

inline constexpr int kSoundDirectoryCapacity = 51;

// The archive holds no names: sound j takes name j of this list.
inline constexpr std::array<std::string_view, 33> kSoundNames{
    "batdie",   "blowup",   "bounce",  "bullseye", "closdoor", "death",   "fall",
    "getstuff", "hitenemy", "hitfan",  "killcube", "nicejob",  "notnow",  "opendoor",
    "ouch",     "shoot",    "unlock",  "warp",     "welcome",  "cheat",   "diearth",
    "dienow",   "shoot2",   "wingame", "getsoda",  "clink",    "nothing", "select",
    "water",    "updowndr", "crumble", "clock",    "bark"};

// A sound's file: its name with ".wav", upper-cased as a whole (BATDIE.WAV).
std::string soundFileName(std::string_view name);

// The canonical 44-byte header of a PCM WAVE file holding `length` bytes of
// 8-bit mono samples at 11,025 Hz. Both sizes come from the signed length.
ByteBuffer waveHeader(std::int16_t length);

void extractSounds(Conversion& conversion);

}  // namespace debundle
