// The pictures archive, shared by the converter that cuts it and everything
// that writes it.
//
// TANVO.BND holds three pictures back to back with no directory:
//   offset 0       7,649 bytes   1.GIF
//   offset 7,649   8,258 bytes   2.GIF
//   offset 15,907  91,033 bytes  3.GIF
// and nothing after 106,940 is read. The first six bytes of each picture
// are replaced by the signature, whatever the archive holds there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace debundle {

inline constexpr std::string_view kPicturesArchiveName = "TANVO.BND";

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

// What every unpacked picture starts with.
inline constexpr std::string_view kPictureSignature = "GIF87a";

constexpr int pictureSize(const Picture& picture) {
  return picture.headSize + picture.pieceCount * kPicturePieceSize;
}

// Where each picture starts, and the archive's end: 0, 7,649, 15,907, 106,940.
constexpr std::array<std::int64_t, kPictures.size() + 1> kPictureStarts = [] {
  std::array<std::int64_t, kPictures.size() + 1> starts{};
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    starts[i + 1] = starts[i] + pictureSize(kPictures[i]);
  }
  return starts;
}();

}  // namespace debundle
