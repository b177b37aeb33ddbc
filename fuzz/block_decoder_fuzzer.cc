// The block decoder against the plain reference decoder on the same blocks:
// the same bytes, the same produced counts, the same failures. The input
// is a series of blocks, each an Int16 W, an Int16 stream length (taken
// modulo 8,192 and cut to what is left) and the stream.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "base/int_fields.h"
#include "convert/block_decoder.h"
#include "support/reference_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace debundle;
  const PowerTable powers = buildPowerTable();
  BlockDecoder decoder(powers);
  ReferenceDecoder reference;
  decoder.startConversion();
  reference.startConversion();
  std::span<const std::uint8_t> rest(data, size);
  while (rest.size() >= 4) {
    const std::int16_t lastEntry = decodeInt16(rest.data());
    const std::size_t length = std::min<std::size_t>(
        static_cast<std::uint16_t>(decodeInt16(rest.data() + 2)) % 8192, rest.size() - 4);
    const std::span<const std::uint8_t> stream = rest.subspan(4, length);
    rest = rest.subspan(4 + length);
    std::optional<FailureCode> expected, actual;
    const std::uint8_t* expectedBytes = nullptr;
    try {
      expectedBytes = reference.decodeBlock(lastEntry, stream).data();
    } catch (const Failure& failure) {
      expected = failure.code();
    }
    try {
      const ByteBuffer& image = decoder.decodeBlock(lastEntry, ByteBuffer::ofBytes(stream));
      if (expectedBytes == nullptr ||
          !std::equal(image.bytes().begin(), image.bytes().end(), expectedBytes) ||
          decoder.lastCount() != reference.lastCount()) {
        std::abort();
      }
    } catch (const Failure& failure) {
      actual = failure.code();
    }
    if (actual != expected) std::abort();
    if (actual) break;  // a failure ends the archive
  }
  return 0;
}
