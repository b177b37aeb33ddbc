// Conversions 1 and 2: WALLS.BND into WALLS.DAT and BOARDS.BND into
// BOARDS.DAT, one LZW block per 4096-byte image.
#pragma once

#include <string_view>

#include "convert/conversion.h"

namespace debundle {

// The two archives differ only in these values.
struct WallBoardVariant {
  std::string_view archiveName;
  std::string_view outputName;
  std::string_view progress;
  int blockCount;
  int archiveHeader;  // bytes copied ahead of the length table
  int outputHeader;   // the header padded with zeros to this size
};

inline constexpr WallBoardVariant kWalls{"walls.bnd", "walls.dat", "Generating WALLS.DAT...",
                                         448,         448,         1024};
inline constexpr WallBoardVariant kBoards{
    "boards.bnd", "boards.dat", "Generating BOARDS.DAT...", 60, 0, 0};

void convertWalls(Conversion& conversion);
void convertBoards(Conversion& conversion);

}  // namespace debundle
