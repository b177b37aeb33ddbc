// Sounds from audio files of other forms: each file is made by libsndfile
// from a computed signal, converted, and compared with that signal as the
// sound should hold it; bad files are refused with their reason.
#include "bundle/audio_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <sstream>

#include "bundle/sound_packer.h"
#include "support/archive_bytes.h"
#include "support/audio_files.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// The signal's mean of the channels at frame time t (seconds), as 8-bit
// unsigned levels would hold it.
double idealLevel(const Signal& signal, double t) {
  const double hertz = 440;
  double mean = 0;
  for (int channel = 0; channel < signal.channels; ++channel) {
    mean += 0.8 * (channel + 1) / signal.channels;
  }
  return 128 + 128 * mean / signal.channels * std::sin(2 * std::numbers::pi * hertz * t);
}

// The root of the mean squared difference from the ideal levels, in 8-bit
// steps, leaving out the first and last hundredth of a second.
double rmsError(const Signal& signal, const Bytes& samples) {
  const std::size_t edge = 110;
  double sum = 0;
  for (std::size_t i = edge; i + edge < samples.size(); ++i) {
    const double error = samples[i] - idealLevel(signal, static_cast<double>(i) / 11025);
    sum += error * error;
  }
  return std::sqrt(sum / static_cast<double>(samples.size() - 2 * edge));
}

struct Conversion {
  const char* what;
  int format;
  int rate;
  int channels;
  std::string note;  // after "bundle: F: "
  double mostError;  // in 8-bit steps
};

void PrintTo(const Conversion& conversion, std::ostream* out) {
  *out << conversion.what;
}

class ConvertsAudio : public ::testing::TestWithParam<Conversion> {};

// One second of a 440 Hz tone becomes 11,025 samples (give or take one)
// that follow it within the error that dither and the encoding allow.
TEST_P(ConvertsAudio, ToTheSoundsOwnForm) {
  const Conversion& c = GetParam();
  const Signal signal = sine(c.rate, c.channels, 1.0);
  const std::optional<Bytes> file = audioFile(c.format, signal);
  if (!file) GTEST_SKIP() << "this libsndfile does not write " << c.what;
  std::ostringstream notes;
  const Bytes samples = soundSamples({"F", *file}, {.exact = false, .notes = &notes});
  EXPECT_NEAR(static_cast<double>(samples.size()), 11025, 1);
  EXPECT_LE(rmsError(signal, samples), c.mostError);
  EXPECT_EQ(notes.str(), "bundle: F: " + c.note + "\n");
}

const std::string kConverted = ", converted to 8-bit mono at 11,025 Hz";

INSTANTIATE_TEST_SUITE_P(
    Forms, ConvertsAudio,
    ::testing::Values(Conversion{"16-bit stereo WAV at 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                 44100, 2, "16-bit stereo at 44,100 Hz" + kConverted, 0.55},
                      Conversion{"24-bit mono WAV at 48 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                                 48000, 1, "24-bit mono at 48,000 Hz" + kConverted, 0.55},
                      Conversion{"float WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2,
                                 "32-bit float stereo at 22,050 Hz" + kConverted, 0.55},
                      Conversion{"8-bit stereo WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 2,
                                 "8-bit stereo at 11,025 Hz" + kConverted, 0.8},
                      Conversion{"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 32000, 1,
                                 "16-bit mono at 32,000 Hz" + kConverted, 0.55},
                      Conversion{"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                 "16-bit stereo at 44,100 Hz" + kConverted, 0.55},
                      Conversion{"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2,
                                 "Vorbis stereo at 44,100 Hz" + kConverted, 0.8}),
    [](const ::testing::TestParamInfo<Conversion>& info) {
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A file of one constant level in each channel, at 11,025 Hz.
Bytes levels(int format, std::vector<float> frame, long frames) {
  Signal signal{11025, static_cast<int>(frame.size()), {}};
  for (long i = 0; i < frames; ++i) {
    signal.samples.insert(signal.samples.end(), frame.begin(), frame.end());
  }
  return *audioFile(format, signal);
}

double meanOf(const Bytes& samples) {
  return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

TEST(AudioConversion, DownMixesToTheMeanOfTheChannels) {
  // (0.5 + 0.25) / 2 = 0.375, the level 128 + 48, dithered by a step.
  const Bytes samples = convertedSound(
      {"F", levels(SF_FORMAT_WAV | SF_FORMAT_PCM_16, {0.5F, 0.25F}, 11025)}, nullptr);
  EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), 175);
  EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 177);
  EXPECT_NEAR(meanOf(samples), 176, 0.05);
}

// Halfway between two steps, rounding alone would always give 177; the
// dither gives both neighbours, half the time each, and the same ones on
// every run.
TEST(AudioConversion, DithersTheSameWayOnEveryRun) {
  const InputFile half{"F", levels(SF_FORMAT_WAV | SF_FORMAT_PCM_16, {48.5F / 128}, 11025)};
  const Bytes samples = convertedSound(half, nullptr);
  EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), 176);
  EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 177);
  EXPECT_NEAR(meanOf(samples), 176.5, 0.05);
  EXPECT_EQ(convertedSound(half, nullptr), samples);
}

// Float files may hold levels beyond full scale, infinities and
// not-a-number: the first are clipped, the others taken as silence.
TEST(AudioConversion, ClipsWhatLiesBeyondFullScale) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  Signal signal{11025, 1, {4, -4, std::nanf(""), kInfinity, -kInfinity}};
  const Bytes samples =
      convertedSound({"F", *audioFile(SF_FORMAT_WAV | SF_FORMAT_FLOAT, signal)}, nullptr);
  ASSERT_EQ(samples.size(), 5u);
  EXPECT_EQ(samples[0], 255);
  EXPECT_LE(samples[1], 1);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_NEAR(samples[i], 128, 1) << i;
}

// Any other file of 8-bit mono at 11,025 Hz keeps its levels: no dither.
TEST(AudioConversion, TakesEightBitMonoAtTheSoundsRateSampleForSample) {
  const Bytes aiff = *audioFile(SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, sine(11025, 1, 0.5));
  Bytes levels;
  for (const float sample : readAudio(aiff).samples) {
    levels.push_back(static_cast<std::uint8_t>(128 + 128 * sample));
  }
  std::ostringstream notes;
  EXPECT_EQ(soundSamples({"F.AIFF", aiff}, {.exact = false, .notes = &notes}), levels);
  EXPECT_EQ(notes.str(), "bundle: F.AIFF: 8-bit mono at 11,025 Hz, taken sample for sample\n");
}

// A WAV file of the sounds' own form is taken byte for byte, and nothing
// is told.
TEST(AudioConversion, TakesTheSoundsOwnFormAsItIs) {
  Bytes every(256);
  std::iota(every.begin(), every.end(), 0);
  std::ostringstream notes;
  EXPECT_EQ(soundSamples({"F.WAV", waveOf(every)}, {.exact = false, .notes = &notes}), every);
  EXPECT_EQ(notes.str(), "");
}

// 32,767 samples at 11,025 Hz are 131,068 frames at 44,100 Hz.
TEST(AudioConversion, TakesTheLongestSoundAndNoLonger) {
  Signal longest = sine(44100, 1, 131068.0 / 44100);
  const Bytes samples =
      convertedSound({"F.WAV", *audioFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, longest)}, nullptr);
  EXPECT_EQ(samples.size(), 32767u);
  Signal longer = sine(44100, 1, 131080.0 / 44100);
  EXPECT_EQ(
      refusalOf([&] {
        convertedSound({"F.WAV", *audioFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, longer)}, nullptr);
      }),
      "F.WAV: lasts 2.98 s; a sound holds at most 2.97 s (32,767 samples at 11,025 Hz)");
}

TEST(AudioConversion, RefusesWhatCannotBecomeASound) {
  const struct {
    const char* what;
    InputFile file;
    std::string message;
  } cases[] = {
      {"a WAV file whose chunk size lies",
       {"F.WAV", lyingWave()},
       "F.WAV: its \"data\" chunk claims 2,764 bytes, but only 1,764 follow: the file is cut "
       "short or its header is wrong"},
      {"a file libsndfile cannot read",
       {"F.OGG", textBytes("not audio at all")},
       "F.OGG: is not an audio file that libsndfile reads (format not recognised)"},
      {"too long",
       {"LONG.WAV", *audioFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, sine(44100, 2, 4.2))},
       "LONG.WAV: lasts 4.20 s; a sound holds at most 2.97 s (32,767 samples at 11,025 Hz)"},
      {"a rate libsamplerate cannot convert",
       {"F.WAV", *audioFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, sine(10, 1, 1, 1))},
       "F.WAV: is at 10 Hz, which libsamplerate cannot convert to 11,025 Hz"},
  };
  for (const auto& c : cases) {
    std::ostringstream notes;
    EXPECT_EQ(refusalOf([&] { soundSamples(c.file, {.exact = false, .notes = &notes}); }),
              c.message)
        << c.what;
    EXPECT_EQ(notes.str(), "") << c.what;
  }
}

}  // namespace
}  // namespace debundle
