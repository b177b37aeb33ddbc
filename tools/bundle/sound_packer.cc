#include "bundle/sound_packer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/ascii.h"
#ifdef BUNDLE_AUDIO_CONVERSION
#include "bundle/audio_conversion.h"
#endif
#include "convert/sound_extractor.h"
#include "fileio/byte_buffer.h"

namespace debundle {
namespace {

// A WAV file: "RIFF", its size, "WAVE", then chunks, each a 4-byte name,
// an Int32 size and that many bytes, padded to an even size. The "fmt "
// chunk starts with format (1 = PCM), channels, samples per second, bytes
// per second, bytes per frame and bits per sample; "data" holds the
// samples.
struct Chunk {
  std::size_t start;
  std::size_t size;
};

struct WaveChunks {
  std::optional<Chunk> format, data;
};

// The first "fmt " and "data" chunks. A chunk before them whose size runs
// past the end of the file is refused: the file is cut short, or its
// writer left a wrong size.
WaveChunks waveChunks(const InputFile& wave) {
  const Bytes& file = wave.bytes;
  WaveChunks chunks;
  for (std::size_t at = 12; at + 8 <= file.size() && !(chunks.format && chunks.data);) {
    std::string id(reinterpret_cast<const char*>(&file[at]), 4);
    const auto size = static_cast<std::uint32_t>(decodeInt32(&file[at + 4]));
    const std::size_t left = file.size() - at - 8;
    if (size > left) {
      for (char& c : id) c = c >= ' ' && c <= '~' ? c : '?';
      refuse(wave.name, "its \"" + id + "\" chunk claims " + withThousands(size) +
                            " bytes, but only " + withThousands(static_cast<std::int64_t>(left)) +
                            " follow: the file is cut short or its header is wrong");
    }
    if (id == "fmt " && !chunks.format) chunks.format = Chunk{at + 8, size};
    if (id == "data" && !chunks.data) chunks.data = Chunk{at + 8, size};
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// The samples of a WAV file of the sounds' own form, as they are; nothing
// for a WAV file of another form.
std::optional<Bytes> ownFormSamples(const InputFile& wave) {
  const Bytes& file = wave.bytes;
  const WaveChunks chunks = waveChunks(wave);
  const std::optional<Chunk>& format = chunks.format;
  const std::optional<Chunk>& data = chunks.data;
  if (!format || format->size < 16 || !data) refuse(wave.name, "is not a complete WAV file");
  const std::uint8_t* f = &file[format->start];
  const bool canonical = decodeInt16(f) == 1 && decodeInt16(f + 2) == 1 &&
                         decodeInt32(f + 4) == kSampleRate && decodeInt32(f + 8) == kSampleRate &&
                         decodeInt16(f + 12) == 1 && decodeInt16(f + 14) == 8;
  if (!canonical) return std::nullopt;
  if (data->size > static_cast<std::size_t>(ByteBuffer::kMaxSize)) {
    refuseFrames(wave, static_cast<std::int64_t>(data->size), kSampleRate);
  }
  const auto begin = file.begin() + static_cast<std::ptrdiff_t>(data->start);
  return Bytes(begin, begin + static_cast<std::ptrdiff_t>(data->size));
}

}  // namespace

std::string seconds(double value, double (*round)(double)) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", round(value * 100) / 100);
  return text;
}

void refuseDuration(const InputFile& sound, std::string_view lasts) {
  constexpr std::int64_t kMostSamples = ByteBuffer::kMaxSize;
  refuse(sound.name, std::string(lasts) + "; a sound holds at most " +
                         seconds(static_cast<double>(kMostSamples) / kSampleRate, std::floor) +
                         " (" + withThousands(kMostSamples) + " samples at " +
                         withThousands(kSampleRate) + " Hz)");
}

void refuseFrames(const InputFile& sound, std::int64_t frames, int rate) {
  refuseDuration(sound, "lasts " + seconds(static_cast<double>(frames) / rate, std::ceil));
}

Bytes soundSamples(const InputFile& sound, [[maybe_unused]] const SoundReading& reading) {
  const Bytes& file = sound.bytes;
  const bool wave = hasText(file, 0, "RIFF") && hasText(file, 8, "WAVE");
  if (wave) {
    if (std::optional<Bytes> samples = ownFormSamples(sound)) return *std::move(samples);
  }
#ifdef BUNDLE_AUDIO_CONVERSION
  if (!reading.exact) return convertedSound(sound, reading.notes);
#endif
  if (!wave) refuse(sound.name, "is not a WAV file");
  refuse(sound.name, "is not 8-bit mono PCM at " + withThousands(kSampleRate) + " Hz");
}

Bytes packSounds(std::span<const InputFile> sounds, const SoundReading& reading) {
  // places[j]: the file that becomes sound j. A file named after a sound of
  // the list takes that sound's place, any other its position.
  std::vector<const InputFile*> places;
  for (std::size_t j = 0; j < sounds.size(); ++j) {
    const InputFile& sound = sounds[j];
    const std::optional<std::size_t> own = soundPlace(sound.name);
    const std::size_t place = own.value_or(j);
    if (place >= kSoundNames.size()) {
      refuse(sound.name, "is sound " + std::to_string(place + 1) + "; debundle names only " +
                             std::to_string(kSoundNames.size()));
    }
    if (place >= places.size()) places.resize(place + 1, nullptr);
    if (const InputFile* taken = places[place]) {
      refuse(sound.name, "is sound " + std::to_string(place + 1) + ", " +
                             soundFileName(kSoundNames[place]) + ", by its " +
                             (own ? "name" : "position") + ", and so is " + taken->name);
    }
    places[place] = &sound;
  }
  std::string missing;
  for (std::size_t j = 0; j < places.size(); ++j) {
    if (places[j] == nullptr)
      missing += (missing.empty() ? "" : ", ") + soundFileName(kSoundNames[j]);
  }
  if (!missing.empty()) {
    refuse(places.back()->name, "is sound " + std::to_string(places.size()) +
                                    ", but sounds before it are missing: " + missing);
  }
  DirectoryWriter archive(static_cast<std::int16_t>(places.size()), kSoundEntrySize);
  for (const InputFile* sound : places) {
    const Bytes samples = soundSamples(*sound, reading);
    archive.add(SoundEntry{archive.nextOffset(), static_cast<std::int16_t>(samples.size())},
                samples);
  }
  return archive.finish();
}

std::optional<std::size_t> soundPlace(std::string_view path) {
  const std::string file = upperCase(baseName(path));
  const std::size_t dot = file.rfind('.');
  const std::string_view extension =
      dot == std::string::npos ? "" : std::string_view(file).substr(dot);
  if (std::find(kSoundExtensions.begin(), kSoundExtensions.end(), extension) ==
      kSoundExtensions.end()) {
    return std::nullopt;
  }
  const std::string wave = file.substr(0, dot) + ".WAV";
  const auto named = std::find_if(kSoundNames.begin(), kSoundNames.end(),
                                  [&](std::string_view n) { return soundFileName(n) == wave; });
  if (named == kSoundNames.end()) return std::nullopt;
  return static_cast<std::size_t>(named - kSoundNames.begin());
}

}  // namespace debundle
