/*
 * Reads a directory's entry count and stops with a failure unless the capacity test accepts it.
 */
#include "convert/directory_count.h"

#include <limits>

namespace debundle {

bool countFits(std::int16_t count, int capacity) {
  // The minimum is below any capacity, so the first comparison alone would let it through.
  return count <= capacity && count != std::numeric_limits<std::int16_t>::min();
}

std::int16_t readDirectoryCount(ArchiveFile& archive, int capacity) {
  const std::int16_t count = archive.readInt16();
  if (!countFits(count, capacity)) fail(FailureCode::SubscriptOutOfRange);
  return count;
}

}  // namespace debundle
