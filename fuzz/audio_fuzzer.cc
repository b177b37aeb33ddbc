// libsndfile's and libsamplerate's work on any bytes, as bundle reads a
// sound: the samples of a sound the archive can hold, or a refusal, and
// nothing else escapes.
#include <cstdint>
#include <cstdlib>

#include "bundle/audio_conversion.h"
#include "fileio/byte_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace debundle;
  try {
    const Bytes samples = convertedSound({"F.WAV", Bytes(data, data + size)}, nullptr);
    if (std::ssize(samples) > ByteBuffer::kMaxSize) std::abort();
  } catch (const BundleError&) {
  }
  return 0;
}
