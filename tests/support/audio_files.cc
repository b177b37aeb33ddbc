#include "support/audio_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string_view>

namespace debundle::testing {
namespace {

// A file in memory that libsndfile writes and reads.
struct MemoryFile {
  Bytes bytes;
  sf_count_t at = 0;
};

MemoryFile& memoryFile(void* user) {
  return *static_cast<MemoryFile*>(user);
}

sf_count_t lengthOf(void* user) {
  return static_cast<sf_count_t>(memoryFile(user).bytes.size());
}

sf_count_t seekTo(sf_count_t offset, int whence, void* user) {
  MemoryFile& file = memoryFile(user);
  const sf_count_t base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? lengthOf(user) : 0;
  if (base + offset < 0) return -1;
  file.at = base + offset;
  return file.at;
}

sf_count_t readInto(void* into, sf_count_t count, void* user) {
  MemoryFile& file = memoryFile(user);
  const sf_count_t taken = std::clamp<sf_count_t>(lengthOf(user) - file.at, 0, count);
  if (taken > 0) std::memcpy(into, file.bytes.data() + file.at, static_cast<std::size_t>(taken));
  file.at += taken;
  return taken;
}

sf_count_t writeFrom(const void* from, sf_count_t count, void* user) {
  MemoryFile& file = memoryFile(user);
  const auto end = static_cast<std::size_t>(file.at + count);
  if (file.bytes.size() < end) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + file.at, from, static_cast<std::size_t>(count));
  file.at += count;
  return count;
}

sf_count_t tellOf(void* user) {
  return memoryFile(user).at;
}

SF_VIRTUAL_IO memoryIo{lengthOf, seekTo, readInto, writeFrom, tellOf};

}  // namespace

Signal sine(int rate, int channels, double seconds, double hertz, double amplitude) {
  Signal signal{rate, channels, {}};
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
  MemoryFile memory;
  SNDFILE* file = sf_open_virtual(&memoryIo, SFM_WRITE, &info, &memory);
  if (file == nullptr) return std::nullopt;
  const sf_count_t written = sf_writef_float(file, signal.samples.data(), signal.frames());
  if (sf_close(file) != 0 || written != signal.frames()) {
    throw std::runtime_error("libsndfile could not write the test's audio file");
  }
  return memory.bytes;
}

Bytes lyingWave() {
  Bytes file = *audioFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, sine(44100, 2, 0.01));
  const std::string_view data = "data";
  const auto at =
      static_cast<std::size_t>(std::search(file.begin(), file.end(), data.begin(), data.end()) -
                               file.begin()) +
      4;
  encodeInt32(&file[at], decodeInt32(&file[at]) + 1000);
  return file;
}

ReadAudio readAudio(const Bytes& bytes) {
  MemoryFile memory{bytes};
  ReadAudio read{};
  SNDFILE* file = sf_open_virtual(&memoryIo, SFM_READ, &read.info, &memory);
  if (file == nullptr) throw std::runtime_error(sf_strerror(nullptr));
  read.samples.resize(static_cast<std::size_t>(read.info.frames * read.info.channels));
  read.samples.resize(static_cast<std::size_t>(
      sf_readf_float(file, read.samples.data(), read.info.frames) * read.info.channels));
  sf_close(file);
  return read;
}

}  // namespace debundle::testing
