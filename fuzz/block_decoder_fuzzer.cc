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

namespace {

// The reference walks every chain in full, so one block whose codes all walk
// loops to the limit costs it 3,840 codes of 4,101 values each: about half a
// second under the sanitizers. Its work on a block is the number of values
// it emits, which is the decoder's produced count when the block decodes,
// and at most 4,101 a code when it fails. A series ends before the block
// that would take the reference past one such block's work in all, so that
// no input comes near the fuzzer's one-second time-out, however many blocks
// it holds; every block the format allows still fits on its own.
constexpr std::int64_t kValuesPerCode = 4101;
constexpr std::int64_t kReferenceWork = 3840 * kValuesPerCode;

// The reference's work on a block that fails: nothing when W is out of
// range, otherwise up to the limit for each code.
std::int64_t failingWork(std::int16_t lastEntry) {
  if (lastEntry >= 4096) return 0;
  return std::max(1, lastEntry - 255) * kValuesPerCode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace debundle;
  const PowerTable powers = buildPowerTable();
  BlockDecoder decoder(powers);
  ReferenceDecoder reference;
  decoder.startConversion();
  reference.startConversion();
  std::int64_t work = 0;
  std::span<const std::uint8_t> rest(data, size);
  while (rest.size() >= 4) {
    const std::int16_t lastEntry = decodeInt16(rest.data());
    const std::size_t length = std::min<std::size_t>(
        static_cast<std::uint16_t>(decodeInt16(rest.data() + 2)) % 8192, rest.size() - 4);
    const std::span<const std::uint8_t> stream = rest.subspan(4, length);
    rest = rest.subspan(4 + length);
    std::optional<FailureCode> expected, actual;
    const ByteBuffer* image = nullptr;
    try {
      image = &decoder.decodeBlock(lastEntry, ByteBuffer::ofBytes(stream));
    } catch (const Failure& failure) {
      actual = failure.code();
    }
    work += actual ? failingWork(lastEntry) : decoder.lastCount();
    if (work > kReferenceWork) break;
    const std::uint8_t* expectedBytes = nullptr;
    try {
      expectedBytes = reference.decodeBlock(lastEntry, stream).data();
    } catch (const Failure& failure) {
      expected = failure.code();
    }
    if (actual != expected) std::abort();
    if (actual) break;  // a failure ends the archive
    if (!std::equal(image->bytes().begin(), image->bytes().end(), expectedBytes) ||
        decoder.lastCount() != reference.lastCount()) {
      std::abort();
    }
  }
  return 0;
}
