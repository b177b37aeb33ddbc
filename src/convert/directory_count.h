// The Int16 count ahead of a directory of entries (songs, sounds), and
// whether it fits a directory of fixed capacity.
#pragma once

#include <cstdint>

#include "fileio/archive_file.h"

namespace debundle {

// Counts above the capacity do not fit, nor -32,768, for which count - 1
// wraps to 32,767. Counts of 0 and below fit: such a directory is empty.
bool countFits(std::int16_t count, int capacity);

// Reads the count at the archive's position; one that does not fit fails
// with "Subscript out of range" before anything else is done.
std::int16_t readDirectoryCount(ArchiveFile& archive, int capacity);

}  // namespace debundle
