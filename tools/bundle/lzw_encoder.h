// An LZW encoder that writes blocks exactly as the block decoder reads them:
// the k-th code 9 bits wide for k = 1 to 256, 10 to 768, 11 to 1792, then
// 12 up to the 3840th; least significant bit first; no clear or end code;
// the last-entry number W = 255 + the number of codes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace debundle {

struct EncodedBlock {
  std::int16_t lastEntry;
  std::vector<std::uint8_t> stream;
  std::size_t consumed;  // how many input bytes the codes hold
};

// Encodes as much of `data` (at least one byte) as a block's 3840 codes hold.
EncodedBlock encodeBlock(std::span<const std::uint8_t> data);

// The width of the k-th code of a block, counting from 1.
int codeWidth(int k);

// Packs codes least significant bit first, with the block's widths.
std::vector<std::uint8_t> packCodes(std::span<const int> codes);

}  // namespace debundle
