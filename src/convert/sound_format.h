// The sounds archive and the WAV files it unpacks to, shared by the
// converter that reads it and everything that writes it.
//
// SOUNDS.BND, little-endian:
//   0       Int16  count of sounds
//   2 + 6j  Int32  offset of sound j's first sample, from the file's start
//   6 + 6j  Int16  length of sound j in sample bytes
//   any     the raw samples, reached only through the entries
// The directory holds at most kSoundDirectoryCapacity entries. The archive
// holds no names: sound j takes name j of kSoundNames.
//
// Each sound unpacks to a RIFF WAVE file: the 44-byte header of 8-bit mono
// PCM at 11,025 Hz, then the samples.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/int_fields.h"
#include "convert/directory_count.h"
#include "fileio/byte_buffer.h"

namespace debundle {

inline constexpr std::string_view kSoundsArchiveName = "SOUNDS.BND";
inline constexpr int kSoundDirectoryCapacity = 51;
inline constexpr int kSoundEntrySize = 6;

struct SoundEntry {
  std::int32_t offset;
  std::int16_t length;

  void appendTo(Bytes& directory) const {
    appendInt32(directory, offset);
    appendInt16(directory, length);
  }

  static SoundEntry decodeFrom(std::span<const std::uint8_t, kSoundEntrySize> stored) {
    return {decodeInt32(stored.data()), decodeInt16(stored.subspan<4>().data())};
  }
};

// Sound j takes name j of this list.
inline constexpr std::array<std::string_view, 33> kSoundNames{
    "batdie",   "blowup",   "bounce",  "bullseye", "closdoor", "death",   "fall",
    "getstuff", "hitenemy", "hitfan",  "killcube", "nicejob",  "notnow",  "opendoor",
    "ouch",     "shoot",    "unlock",  "warp",     "welcome",  "cheat",   "diearth",
    "dienow",   "shoot2",   "wingame", "getsoda",  "clink",    "nothing", "select",
    "water",    "updowndr", "crumble", "clock",    "bark"};

// A sound's file: its name with ".wav", upper-cased as a whole (BATDIE.WAV).
std::string soundFileName(std::string_view name);

inline constexpr std::int32_t kSampleRate = 11025;
inline constexpr int kWaveHeaderSize = 44;

// The canonical 44-byte header of a PCM WAVE file holding `length` bytes of
// 8-bit mono samples at 11,025 Hz. Both sizes come from the signed length.
ByteBuffer waveHeader(std::int16_t length);

// A WAV file as a sound unpacks to: the header, then the samples.
Bytes waveFile(std::span<const std::uint8_t> samples);

}  // namespace debundle
