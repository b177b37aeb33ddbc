// The images of walls or boards as files of their own, as bundle export
// writes them into a folder: NNN.png for image N, in three digits from 000,
// and for walls header.bin, the 1,024 bytes ahead of the images in
// WALLS.DAT. A folder of them packs as the .DAT file would.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/file_system.h"
#include "bundle/packing.h"
#include "convert/wall_board_format.h"

namespace debundle {

inline constexpr std::string_view kImagesHeaderName = "header.bin";

// "007.txt": a file named by its entry's number, in three digits, and its
// extension.
std::string numberedFileName(int number, std::string_view extension);

// "007.png": the file of image 7.
std::string imageFileName(int image);

// Turns a file read for one image into the image's indices.
using ImageDecoder = std::function<InputFile(InputFile)>;

// For walls header.bin first, then 000.png to the last image, in order,
// each image turned into its indices by `decode`; names in any case.
// Refused: a .png not named after an image, and a missing file, named.
// Other files in the folder are left alone.
std::vector<InputFile> readImageFolder(const Path& folder, const WallBoardVariant& variant,
                                       const ImageDecoder& decode);

}  // namespace debundle
