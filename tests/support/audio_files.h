// Audio files made and read back by libsndfile, for the tests of
// the sounds' conversion: every file a test converts is made here from a
// signal it computes.
#pragma once

#include <sndfile.h>

#include <optional>
#include <vector>

#include "bundle/packing.h"

namespace debundle::testing {

// Interleaved frames of `channels` samples each, from -1 to 1.
struct Signal {
  int rate;
  int channels;
  std::vector<float> samples;

  long frames() const { return static_cast<long>(samples.size()) / channels; }
};

// `seconds` of a sine of `hertz` at `amplitude`, channel c at c + 1 times
// the amplitude divided by the channels (so that each differs).
Signal sine(int rate, int channels, double seconds, double hertz = 440, double amplitude = 0.8);

// The signal written as `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...);
// nothing when this libsndfile does not write that format.
std::optional<Bytes> audioFile(int format, const Signal& signal);

// A WAV file of 16-bit stereo at 44,100 Hz, 0.01 s long, whose data chunk
// claims 1,000 bytes more than the file holds.
Bytes lyingWave();

// A file read back: its format and its samples.
struct ReadAudio {
  SF_INFO info;
  std::vector<float> samples;
};
ReadAudio readAudio(const Bytes& file);

}  // namespace debundle::testing
