// Audio files of any form that libsndfile reads (WAV, FLAC, Ogg, AIFF and
// more), turned into the samples of a sound: 8-bit unsigned mono at
// 11,025 Hz. The channels are averaged, the rate is converted by
// libsamplerate at its best quality, and the result is quantised with
// triangular dither from a generator of fixed seed, so that the same file
// always gives the same sound. A file already of 8-bit mono at 11,025 Hz
// keeps its samples as they are.
#pragma once

#include <ostream>

#include "bundle/packing.h"

namespace debundle {

// The samples of `audio`; what it was converted from is told on `notes`
// ("bundle: JUMP.WAV: 16-bit stereo at 44,100 Hz, converted to 8-bit mono
// at 11,025 Hz"). Refused with libsndfile's reason when it cannot read the
// file, and with its duration when the sound would hold more than 32,767
// samples; memory stays within what such a sound needs, whatever the
// file's header claims.
Bytes convertedSound(const InputFile& audio, std::ostream* notes);

}  // namespace debundle
