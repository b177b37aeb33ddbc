#include "convert/sound_format.h"

#include "base/ascii.h"

namespace debundle {

std::string soundFileName(std::string_view name) {
  return upperCase(std::string(name) + ".wav");
}

ByteBuffer waveHeader(std::int16_t length) {
  ByteBuffer header = ByteBuffer::ofText("RIFF");
  header = concat(header, int32Bytes(length + 36));  // size of what follows
  header = concat(header, ByteBuffer::ofText("WAVEfmt "));
  header = concat(header, int32Bytes(16));           // format chunk size
  header = concat(header, int16Bytes(1));            // PCM
  header = concat(header, int16Bytes(1));            // one channel
  header = concat(header, int32Bytes(kSampleRate));  // samples per second
  header = concat(header, int32Bytes(kSampleRate));  // bytes per second
  header = concat(header, int16Bytes(1));            // bytes per frame
  header = concat(header, int16Bytes(8));            // bits per sample
  header = concat(header, ByteBuffer::ofText("data"));
  return concat(header, int32Bytes(length));
}

Bytes waveFile(std::span<const std::uint8_t> samples) {
  const ByteBuffer header = waveHeader(static_cast<std::int16_t>(samples.size()));
  Bytes file(header.bytes().begin(), header.bytes().end());
  file.insert(file.end(), samples.begin(), samples.end());
  return file;
}

}  // namespace debundle
