// An archive's bytes as the file layer reads them: bytes past the end are
// zeros. For reading an archive's layout outside the converters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/int_fields.h"

namespace debundle {

class ArchiveView {
 public:
  explicit ArchiveView(const Bytes& bytes) : bytes_(bytes) {}

  std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

  template <std::size_t kCount>
  std::array<std::uint8_t, kCount> at(std::int64_t offset) const {
    std::array<std::uint8_t, kCount> piece{};
    for (std::size_t i = 0; i < kCount; ++i) piece[i] = byteAt(offset + std::int64_t(i));
    return piece;
  }

  // `count` bytes from `offset`.
  Bytes piece(std::int64_t offset, std::int64_t count) const {
    Bytes piece(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = byteAt(offset + std::int64_t(i));
    return piece;
  }

  std::int16_t int16At(std::int64_t offset) const { return decodeInt16(at<2>(offset).data()); }
  std::int32_t int32At(std::int64_t offset) const { return decodeInt32(at<4>(offset).data()); }

 private:
  std::uint8_t byteAt(std::int64_t offset) const {
    return offset >= 0 && offset < size() ? bytes_[static_cast<std::size_t>(offset)] : 0;
  }

  const Bytes& bytes_;
};

}  // namespace debundle
