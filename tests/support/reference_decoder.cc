/*
 * Decodes LZW blocks whose codes grow from 9 to 12 bits. The dictionary and output live in the
 * object and carry over from block to block, so startConversion must come before a conversion's
 * first block, and blocks must be decoded in order. A code for an entry not yet rebuilt reads what
 * an earlier block left there.
 */
#include "support/reference_decoder.h"

#include <vector>

#include "base/failure.h"

namespace debundle {

void ReferenceDecoder::startConversion() {
  for (int i = 0; i < 4101; ++i) {
    // A single byte is its own prefix; the walk in decodeBlock ends by emitting it from here.
    prefix_[i] = static_cast<std::int16_t>(i < 256 ? i : 0);
    final_[i] = prefix_[i];
  }
  output_.fill(0);
}

const std::array<std::uint8_t, 4096>& ReferenceDecoder::decodeBlock(
    std::int16_t lastEntry, std::span<const std::uint8_t> stream) {
  if (lastEntry >= 4096 || stream.size() > 32764) fail(FailureCode::IllegalFunctionCall);
  std::vector<std::uint8_t> work(stream.begin(), stream.end());
  // Codes may run into these three spaces; reading beyond them fails.
  work.insert(work.end(), {0x20, 0x20, 0x20});
  const auto byteAt = [&](int position) -> int {  // 1-based, as the stream's positions count
    if (position > static_cast<int>(work.size())) fail(FailureCode::IllegalFunctionCall);
    return work[static_cast<std::size_t>(position - 1)];
  };
  int next = 256, width = 9, bitOffset = 0, bytePosition = 1;
  std::int32_t count = 0;
  do {
    const int b0 = byteAt(bytePosition);
    const int b1 = byteAt(bytePosition + 1);
    int code = ((b0 + 256 * b1) >> bitOffset) & ((1 << width) - 1);
    // Width 12 at bit offset 6 needs 18 bits: 10 come from two bytes, the third gives 2, shifted
    // by 10.
    if (width + bitOffset > 16) {
      const int high = byteAt(bytePosition + 2) & ((1 << (width + bitOffset - 16)) - 1);
      code += high << (16 - bitOffset);
    }
    bitOffset += width;
    bytePosition += bitOffset / 8;
    bitOffset %= 8;
    prefix_[next] = static_cast<std::int16_t>(code);
    int x = code, depth = 0;
    // The depth limit ends walks around a loop, such as a code that equals next.
    while (x >= 256 && depth < 4100) {
      stack_[depth++] = final_[x];
      x = prefix_[x];
    }
    stack_[depth] = prefix_[x];
    for (int i = depth; i >= 0; --i) {
      if (count < 4096) {
        if (stack_[i] > 255) fail(FailureCode::IllegalFunctionCall);
        output_[count] = static_cast<std::uint8_t>(stack_[i]);
      }
      ++count;
    }
    final_[next - 1] = static_cast<std::int16_t>(x);
    // Provisional until the next code sets it. After code 65, entry 256 is 65, 65, so a following
    // 256 decodes correctly.
    final_[next] = static_cast<std::int16_t>(x);
    ++next;
    if ((1 << width) <= next) ++width;
  } while (lastEntry >= next);
  lastCount_ = count;
  return output_;
}

}  // namespace debundle
