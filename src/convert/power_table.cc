/*
 * Fills entry i with 1 << i; the last, 4,096, fits Int16.
 */
#include "convert/power_table.h"

namespace debundle {

PowerTable buildPowerTable() {
  PowerTable powers{};
  for (std::size_t i = 0; i < powers.size(); ++i) powers[i] = static_cast<std::int16_t>(1 << i);
  return powers;
}

}  // namespace debundle
