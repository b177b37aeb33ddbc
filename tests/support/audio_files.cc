/*
 * Makes audio files from computed signals and reads files back as float samples, both through
 * libsndfile. The library is given a path, so the bytes pass through a file named "audio" in a
 * temporary folder made anew for each call. A format that cannot be written gives nothing, whereas
 * a write that fails midway throws.
 */
#include "support/audio_files.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include "support/temp_dir.h"

namespace debundle::testing {
namespace {

// A file of `folder` that libsndfile opens: the tests' files pass through a
// temporary folder.
SNDFILE* openIn(const TempDir& folder, int mode, SF_INFO& info) {
  return sf_open((folder / "audio").string().c_str(), mode, &info);
}

}  // namespace

Signal sine(int rate, int channels, double seconds, double hertz, double amplitude) {
  Signal signal{rate, channels, {}};
  // Rounding rather than truncating keeps 0.01 s at 44,100 Hz at 441 frames even if the product
  // lands just below it.
  const auto frames = static_cast<long>(std::lround(seconds * rate));
  for (long frame = 0; frame < frames; ++frame) {
    const double wave = std::sin(2 * std::numbers::pi * hertz * frame / rate);
    for (int channel = 0; channel < channels; ++channel) {
      signal.samples.push_back(static_cast<float>(wave * amplitude * (channel + 1) / channels));
    }
  }
  return signal;
}

std::optional<Bytes> audioFile(int format, const Signal& signal) {
  SF_INFO info{};
  info.samplerate = signal.rate;
  info.channels = signal.channels;
  info.format = format;
  if (!sf_format_check(&info)) return std::nullopt;
  const TempDir folder;
  SNDFILE* file = openIn(folder, SFM_WRITE, info);
  if (file == nullptr) return std::nullopt;
  const sf_count_t written = sf_writef_float(file, signal.samples.data(), signal.frames());
  // Closing comes first because it completes the file, which is read back only afterwards.
  if (sf_close(file) != 0 || written != signal.frames()) {
    throw std::runtime_error("libsndfile could not write the test's audio file");
  }
  return folder.read("audio");
}

Bytes lyingWave() {
  Bytes file = *audioFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, sine(44100, 2, 0.01));
  const std::string_view data = "data";
  const auto at =
      static_cast<std::size_t>(std::search(file.begin(), file.end(), data.begin(), data.end()) -
                               file.begin()) +
      4;
  // The index points just past "data", at the chunk's length: 441 frames of 4 bytes make 1764,
  // which becomes 2764.
  encodeInt32(&file[at], decodeInt32(&file[at]) + 1000);
  return file;
}

ReadAudio readAudio(const Bytes& bytes) {
  const TempDir folder;
  folder.write("audio", bytes);
  ReadAudio read{};
  SNDFILE* file = openIn(folder, SFM_READ, read.info);
  if (file == nullptr) throw std::runtime_error(sf_strerror(nullptr));
  read.samples.resize(static_cast<std::size_t>(read.info.frames * read.info.channels));
  // The first resize makes room for the frames the header promises; this one keeps only those that
  // could be read.
  read.samples.resize(static_cast<std::size_t>(
      sf_readf_float(file, read.samples.data(), read.info.frames) * read.info.channels));
  sf_close(file);
  return read;
}

}  // namespace debundle::testing
