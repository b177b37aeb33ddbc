/*
 * Turns one audio file held in memory into the samples of a sound, or refuses it by name.
 * convertedSound opens the bytes through libsndfile's virtual I/O, whose callbacks share one
 * MemoryFile, and checks the rate and the claimed length. The frames then pass through monoFrames,
 * through resampled where the rate differs, and through quantised. Length is tested at three
 * points, because the header's claim, the frames read and the samples made can disagree. The
 * MemoryFile must outlive the SNDFILE, since libsndfile keeps only a plain pointer to it.
 */
#include "bundle/audio_conversion.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "bundle/sound_packer.h"
#include "convert/sound_format.h"
#include "fileio/byte_buffer.h"

namespace debundle {
namespace {

constexpr std::int64_t kMostSamples = ByteBuffer::kMaxSize;
// The generator is built anew from this seed in each call of quantised, so a sound does not depend
// on which files were converted before it.
constexpr std::mt19937::result_type kDitherSeed = 11025;

// The file in memory, as libsndfile reads it: a position that may stand
// past the end, where reads give nothing.
struct MemoryFile {
  // A reference, not a copy: the input's bytes must stay in place while the file is open.
  const Bytes& bytes;
  sf_count_t at = 0;
};

MemoryFile& memoryFile(void* user) {
  return *static_cast<MemoryFile*>(user);
}

sf_count_t lengthOf(void* user) {
  return static_cast<sf_count_t>(memoryFile(user).bytes.size());
}

// Both bounds are tested before the addition, so the sum can neither go below 0 nor overflow. In a
// file of 100 bytes, SEEK_END with -44 gives 56, while -101 gives -1 and leaves the position as it
// was.
sf_count_t seekTo(sf_count_t offset, int whence, void* user) {
  MemoryFile& file = memoryFile(user);
  const sf_count_t base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? lengthOf(user) : 0;
  if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base) return -1;
  file.at = base + offset;
  return file.at;
}

// Gives what is left when less than `count` remains: at 90 of 100 bytes, a request for 16 gets 10.
// Past the end `left` is held at 0, so the copy is skipped.
sf_count_t readInto(void* into, sf_count_t count, void* user) {
  MemoryFile& file = memoryFile(user);
  const sf_count_t left = std::max<sf_count_t>(0, lengthOf(user) - file.at);
  const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
  if (taken > 0) std::memcpy(into, file.bytes.data() + file.at, static_cast<std::size_t>(taken));
  file.at += taken;
  return taken;
}

// Fills the write slot of SF_VIRTUAL_IO; the file is opened with SFM_READ only.
sf_count_t writeNothing(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t tellOf(void* user) {
  return memoryFile(user).at;
}

struct CloseSoundFile {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using OpenSoundFile = std::unique_ptr<SNDFILE, CloseSoundFile>;

// The mask drops the container and byte order, so WAV's unsigned and AIFF's signed 8-bit PCM both
// count. Companded forms such as mu-law do not, as their values are not on the linear 8-bit
// levels.
bool isEightBit(const SF_INFO& info) {
  const int form = info.format & SF_FORMAT_SUBMASK;
  return form == SF_FORMAT_PCM_S8 || form == SF_FORMAT_PCM_U8;
}

// A reason from libsndfile as the messages give reasons: "Format not
// recognised." as "format not recognised".
std::string reasonOf(const char* text) {
  std::string reason = text;
  if (reason.ends_with('.')) reason.pop_back();
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// "16-bit", "32-bit float", or libsndfile's name of the encoding ("Vorbis").
std::string encodingOf(const SF_INFO& info) {
  const int form = info.format & SF_FORMAT_SUBMASK;
  switch (form) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return "8-bit";
    case SF_FORMAT_PCM_16:
      return "16-bit";
    case SF_FORMAT_PCM_24:
      return "24-bit";
    case SF_FORMAT_PCM_32:
      return "32-bit";
    case SF_FORMAT_FLOAT:
      return "32-bit float";
    case SF_FORMAT_DOUBLE:
      return "64-bit float";
  }
  // libsndfile looks the name up by the `format` field and fills in the rest; this query needs no
  // open file, hence the null handle.
  SF_FORMAT_INFO named{form, nullptr, nullptr};
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &named, sizeof named) == 0 && named.name) {
    return named.name;
  }
  return "encoded";
}

std::string channelsOf(int channels) {
  if (channels == 1) return "mono";
  if (channels == 2) return "stereo";
  return std::to_string(channels) + "-channel";
}

// "16-bit stereo at 44,100 Hz".
std::string describe(const SF_INFO& info) {
  return encodingOf(info) + " " + channelsOf(info.channels) + " at " +
         withThousands(info.samplerate) + " Hz";
}

// The mean of the channels of every frame, clipped to -1 to 1 (a float
// file may hold more; a channel's not-a-number or infinity counts as
// silence). More than
// `most` frames are refused without being kept, whatever the header said.
std::vector<float> monoFrames(SNDFILE* file, const SF_INFO& info, const InputFile& audio,
                              std::int64_t most) {
  const int channels = info.channels;
  // Keeps the buffer near 65,536 floats whatever the channel count: 32,768 frames for stereo, and
  // at least one frame when there are more channels than that.
  const sf_count_t block = std::max(1, (1 << 16) / channels);
  std::vector<float> frames(static_cast<std::size_t>(block * channels));
  std::vector<float> mono;
  for (sf_count_t read; (read = sf_readf_float(file, frames.data(), block)) > 0;) {
    // Tested before the block is appended, so `mono` stays within `most` frames even when the
    // header gives no length or a false one.
    if (std::ssize(mono) + read > most) {
      refuseDuration(audio, "lasts more than " +
                                seconds(static_cast<double>(most) / info.samplerate, std::floor));
    }
    for (sf_count_t frame = 0; frame < read; ++frame) {
      const float* first = &frames[static_cast<std::size_t>(frame * channels)];
      double sum = 0;
      for (int channel = 0; channel < channels; ++channel) {
        // A skipped channel still counts in the divisor: 0.8 beside a not-a-number gives 0.4. One
        // such value let into the sum would spoil the whole frame.
        if (std::isfinite(first[channel])) sum += first[channel];
      }
      mono.push_back(static_cast<float>(std::clamp(sum / channels, -1.0, 1.0)));
    }
  }
  // A read error ends the loop just as the end of the file does; without this test a damaged file
  // would pass as a shorter sound.
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    refuse(audio.name, "cannot be read to its end (" + reasonOf(sf_strerror(file)) + ")");
  }
  return mono;
}

std::vector<float> resampled(const std::vector<float>& mono, int rate, const InputFile& audio) {
  const double ratio = static_cast<double>(kSampleRate) / rate;
  // Room for the rounded-up length and two frames more: 1,000 frames at 44,100 Hz have a ratio of
  // 0.25 and get 252 places. The resize below cuts this to what was really made.
  std::vector<float> out(static_cast<std::size_t>(std::ceil(std::ssize(mono) * ratio)) + 2);
  SRC_DATA data{};
  data.data_in = mono.data();
  data.input_frames = std::ssize(mono);
  data.data_out = out.data();
  data.output_frames = std::ssize(out);
  data.end_of_input = 1;
  data.src_ratio = ratio;
  if (const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 1)) {
    refuse(audio.name, "cannot be resampled (" + reasonOf(src_strerror(error)) + ")");
  }
  out.resize(static_cast<std::size_t>(data.output_frames_gen));
  return out;
}

// Unsigned 8-bit samples, 128 for silence. Triangular dither of one step
// either way decorrelates the rounding from the signal; without `dither`
// (8-bit input, already on the 8-bit levels) each sample is only rounded.
Bytes quantised(const std::vector<float>& mono, bool dither) {
  std::mt19937 random(kDitherSeed);
  // The generator gives 32-bit values, so dividing by 2 to the 32nd yields 0 up to but not
  // including 1. The difference of two such draws has the triangular spread.
  const auto uniform = [&] { return static_cast<double>(random()) / 4294967296.0; };
  Bytes samples;
  samples.reserve(mono.size());
  for (const float sample : mono) {
    // Undoes libsndfile's scaling of 8-bit input exactly: a stored 200 is read as 0.5625 and
    // becomes 200 again. Full scale, 1.0, would be 256, so the clamp below brings it to 255.
    double level = 128.0 + 128.0 * sample;
    if (dither) level += uniform() - uniform();
    samples.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(level), 0L, 255L)));
  }
  return samples;
}

}  // namespace

Bytes convertedSound(const InputFile& audio, std::ostream* notes) {
  MemoryFile memory{audio.bytes};
  SF_VIRTUAL_IO io{lengthOf, seekTo, readInto, writeNothing, tellOf};
  SF_INFO info{};
  // Declared after `memory` and `io`, so it is destroyed first and closes while both still exist.
  const OpenSoundFile file(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) {
    refuse(audio.name,
           "is not an audio file that libsndfile reads (" + reasonOf(sf_strerror(nullptr)) + ")");
  }
  const int rate = info.samplerate;
  const bool sameRate = rate == kSampleRate;
  // The test for a rate of 0 or less comes first, since the ratio divides by it. libsamplerate
  // takes ratios from 1/256 to 256, which here means rates from 44 to 2,822,400 Hz.
  if (!sameRate &&
      (rate <= 0 || src_is_valid_ratio(static_cast<double>(kSampleRate) / rate) == 0)) {
    refuse(audio.name, "is at " + withThousands(rate) +
                           " Hz, which libsamplerate cannot convert to " +
                           withThousands(kSampleRate) + " Hz");
  }
  // Enough frames for the longest sound, give or take one sample.
  const std::int64_t most = (kMostSamples + 1) * rate / kSampleRate + 1;
  // At 44,100 Hz `most` is 131,073. SF_COUNT_MAX stands for a length that libsndfile does not
  // know; such a file goes on to monoFrames, which counts the frames as they arrive.
  if (info.frames > most && info.frames != SF_COUNT_MAX) refuseFrames(audio, info.frames, rate);
  const std::vector<float> mono = monoFrames(file.get(), info, audio, most);
  // All three must hold. Averaging 8-bit stereo can fall between levels, as 128 and 129 give
  // 128.5, so that result is dithered.
  const bool asTheyAre = sameRate && info.channels == 1 && isEightBit(info);
  const Bytes samples =
      quantised(sameRate || mono.empty() ? mono : resampled(mono, rate, audio), !asTheyAre);
  // The exact limit. `most` leaves some slack: at 11,025 Hz it is 32,769, so a sound two samples
  // too long gets as far as this.
  if (std::ssize(samples) > kMostSamples) refuseFrames(audio, std::ssize(mono), rate);
  if (notes) {
    *notes << "bundle: " << audio.name << ": " << describe(info)
           << (asTheyAre ? ", taken sample for sample"
                         : ", converted to 8-bit mono at " + withThousands(kSampleRate) + " Hz")
           << '\n';
  }
  return samples;
}

}  // namespace debundle
