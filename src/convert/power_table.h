// PowerTable: 2^0 to 2^12, built once before dispatch and read by the block
// decoder for its masks, shifts and widening thresholds.
#pragma once

#include <array>
#include <cstdint>

namespace debundle {

using PowerTable = std::array<std::int16_t, 13>;

PowerTable buildPowerTable();

}  // namespace debundle
