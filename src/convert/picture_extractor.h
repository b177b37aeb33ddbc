// Conversion 6: TANVO.BND into the three pictures 1.GIF, 2.GIF and 3.GIF,
// cut at fixed sizes, each with its GIF signature restored.
#pragma once

#include <array>
#include <string_view>

#include "convert/conversion.h"

namespace debundle {

struct Picture {
  std::string_view fileName;
  int headSize;    // the first piece, which carries the signature
  int pieceCount;  // further pieces of kPicturePieceSize bytes
};

inline constexpr int kPicturePieceSize = 10000;
inline constexpr std::array<Picture, 3> kPictures{{
    {"1.gif", 7649, 0},
    {"2.gif", 8258, 0},
    {"3.gif", 1033, 9},  // 1,033 + 9 x 10,000 = 91,033: too large for one buffer
}};

constexpr int pictureSize(const Picture& picture) {
  return picture.headSize + picture.pieceCount * kPicturePieceSize;
}

void extractPictures(Conversion& conversion);

}  // namespace debundle
