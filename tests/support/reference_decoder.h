// The block decoder written plainly, step by step: each code's string is
// found by walking the prefix chain onto a stack and emitted byte by byte.
// The benchmarks compare the real decoder with it, and the tests use it as
// the oracle for what every block must decode to.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace debundle {

class ReferenceDecoder {
 public:
  void startConversion();
  // Raises the same failures as the real decoder.
  const std::array<std::uint8_t, 4096>& decodeBlock(std::int16_t lastEntry,
                                                    std::span<const std::uint8_t> stream);
  // How many bytes the last block produced, those dropped included.
  std::int32_t lastCount() const { return lastCount_; }

 private:
  std::array<std::int16_t, 4101> prefix_{};
  std::array<std::int16_t, 4101> final_{};
  std::array<std::int16_t, 4101> stack_{};
  std::array<std::uint8_t, 4096> output_{};
  std::int32_t lastCount_ = 0;
};

}  // namespace debundle
