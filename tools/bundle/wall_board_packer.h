// WALLS.DAT into WALLS.BND and BOARDS.DAT into BOARDS.BND: each 4096-byte
// image becomes one LZW block, proven by decoding it back.
#pragma once

#include "bundle/packing.h"
#include "convert/wall_board_converter.h"

namespace debundle {

Bytes packWallsOrBoards(const InputFile& dat, const WallBoardVariant& variant);

}  // namespace debundle
