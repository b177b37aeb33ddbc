// Conversions 1 and 2: WALLS.BND into WALLS.DAT and BOARDS.BND into
// BOARDS.DAT, one LZW block per 4096-byte image.
#pragma once

#include "convert/conversion.h"
#include "convert/wall_board_format.h"

namespace debundle {

void convertWalls(Conversion& conversion);
void convertBoards(Conversion& conversion);

}  // namespace debundle
