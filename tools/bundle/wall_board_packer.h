// WALLS.DAT into WALLS.BND and BOARDS.DAT into BOARDS.BND: each 4096-byte
// image becomes one LZW block, proven by decoding it back.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "bundle/packing.h"
#include "convert/wall_board_converter.h"

namespace debundle {

Bytes packWallsOrBoards(const InputFile& dat, const WallBoardVariant& variant);

// The same from the .DAT file's parts, each refused by its own name: for
// walls the 1,024-byte header first, then every image of 4,096 bytes.
Bytes packImages(std::span<const InputFile> parts, const WallBoardVariant& variant);

// "its codes hold 3,000 of its 4,096 bytes": how much of an image the codes
// of one block hold, `consumed` bytes of it.
std::string codesHold(std::size_t consumed);

// Refuses `file`: "image 7 does not fit one block: its codes hold ...",
// and what makes an image compress.
[[noreturn]] void refuseUnfitImage(std::string_view file, int image, std::size_t consumed);

}  // namespace debundle
