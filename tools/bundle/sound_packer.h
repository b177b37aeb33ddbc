// Sound files into SOUNDS.BND, whose sounds are 8-bit mono PCM at 11,025
// Hz: a WAV file of that form gives its samples as they are, any other
// audio file is converted (bundle/audio_conversion.h) unless the reading
// is exact. The archive holds no names: debundle names the sounds by their
// position in its list. So a file named after a sound of the list
// (BARK.WAV, any case) is placed at that sound's position whatever the
// order given, and a file of any other name at its own position; a
// position left without a file is refused.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "bundle/packing.h"

namespace debundle {

// How sound files are read: `exact` takes WAV files of the sounds' own
// form alone, refusing any other as it stands; otherwise every other
// audio file is converted, and each conversion told on `notes` (where
// given).
struct SoundReading {
  bool exact = false;
  std::ostream* notes = nullptr;
};

// The extensions of the audio files that are taken for a sound named
// after it (BARK.FLAC for BARK.WAV): a folder's sounds. Without the audio
// libraries, WAV files alone.
#ifdef BUNDLE_AUDIO_CONVERSION
inline constexpr std::array<std::string_view, 5> kSoundExtensions{".WAV", ".FLAC", ".OGG", ".AIFF",
                                                                  ".AIF"};
#else
inline constexpr std::array<std::string_view, 1> kSoundExtensions{".WAV"};
#endif

// The samples of a sound file, or a refusal naming what it is instead.
Bytes soundSamples(const InputFile& sound, const SoundReading& reading);

// Seconds to the hundredth, rounded by `round` (std::ceil, std::floor):
// "2.97 s".
std::string seconds(double value, double (*round)(double));

// Refuses a sound as too long: "NAME: LASTS; a sound holds at most 2.97 s
// (32,767 samples at 11,025 Hz)", LASTS such as "lasts 3.64 s".
[[noreturn]] void refuseDuration(const InputFile& sound, std::string_view lasts);

// refuseDuration of `frames` at `rate` Hz, the duration rounded up.
[[noreturn]] void refuseFrames(const InputFile& sound, std::int64_t frames, int rate);

Bytes packSounds(std::span<const InputFile> sounds, const SoundReading& reading);

// The position of the sound that the file at `path` is named after (with
// any of kSoundExtensions, in any case), from 0, or nothing for a name of
// no sound.
std::optional<std::size_t> soundPlace(std::string_view path);

}  // namespace debundle
