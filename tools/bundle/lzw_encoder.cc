/*
 * Compresses bytes greedily: encodeBlock extends the current string while the table knows it,
 * emits its code when it does not, and packCodes then lays the codes out as bits. The caller
 * continues from `consumed` when a block fills up before the data ends.
 */
#include "bundle/lzw_encoder.h"

#include <map>
#include <utility>

#include "bundle/packing.h"

namespace debundle {
namespace {

constexpr int kMaxCodes = 3840;

}  // namespace

int codeWidth(int k) {
  return k <= 256 ? 9 : k <= 768 ? 10 : k <= 1792 ? 11 : 12;
}

std::vector<std::uint8_t> packCodes(std::span<const int> codes) {
  std::vector<std::uint8_t> stream;
  std::uint32_t pending = 0;
  int pendingBits = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    pending |= static_cast<std::uint32_t>(codes[i]) << pendingBits;
    pendingBits += codeWidth(static_cast<int>(i) + 1);
    // At most 7 bits are left over from before, so with a 12-bit code 19 are pending and 32
    // suffice.
    for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8) {
      stream.push_back(static_cast<std::uint8_t>(pending));
    }
  }
  if (pendingBits > 0) stream.push_back(static_cast<std::uint8_t>(pending));
  return stream;
}

EncodedBlock encodeBlock(std::span<const std::uint8_t> data) {
  if (data.empty()) raiseRefusal("a block holds at least one byte");
  std::map<std::pair<int, int>, int> entries;  // (prefix code, byte) -> entry
  std::vector<int> codes;
  int current = data[0];
  std::size_t i = 1;
  for (; i < data.size(); ++i) {
    const auto known = entries.find({current, data[i]});
    if (known != entries.end()) {
      current = known->second;
      continue;
    }
    // `i` stays at the first byte not encoded, which becomes `consumed`.
    if (static_cast<int>(codes.size()) == kMaxCodes - 1) break;  // the last code is `current`
    codes.push_back(current);
    // The first code emitted makes entry 256 + 1 - 1 = 256, just above the single bytes.
    entries[{current, data[i]}] = 256 + static_cast<int>(codes.size()) - 1;
    current = data[i];
  }
  codes.push_back(current);
  return {static_cast<std::int16_t>(255 + codes.size()), packCodes(codes), i};
}

}  // namespace debundle
