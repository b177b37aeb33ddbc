#include "convert/picture_extractor.h"

#include <array>
#include <string_view>

namespace debundle {
namespace {

// TANVO.BND holds three pictures back to back with no directory:
//   offset 0       7,649 bytes   1.GIF
//   offset 7,649   8,258 bytes   2.GIF
//   offset 15,907  91,033 bytes  3.GIF
// and nothing after 106,940 is read. The first six bytes of each picture
// are replaced by the signature, whatever the archive holds there.
struct Picture {
  std::string_view fileName;
  int headSize;    // the first piece, which carries the signature
  int pieceCount;  // further pieces of kPieceSize bytes
};

constexpr int kPieceSize = 10000;
constexpr std::array<Picture, 3> kPictures{{
    {"1.gif", 7649, 0},
    {"2.gif", 8258, 0},
    {"3.gif", 1033, 9},  // 1,033 + 9 x 10,000 = 91,033: too large for one buffer
}};

}  // namespace

void extractPictures(Conversion& conversion) {
  ArchiveFile& archive = conversion.archive;
  ArchiveFile& output = conversion.output;
  archive.open("tanvo.bnd", FileAccess::ReadExisting);
  const ByteBuffer signature = ByteBuffer::ofText("GIF87a");
  for (const Picture& picture : kPictures) {
    ByteBuffer head = zeros(picture.headSize);
    archive.read(head);
    output.open(picture.fileName, FileAccess::WriteReplacing);
    overwrite(head, 1, signature.size(), signature);
    output.write(head);
    if (picture.pieceCount > 0) {
      // Each read refills all of the piece, zeros past the archive's end.
      ByteBuffer piece = zeros(kPieceSize);
      for (int i = 0; i < picture.pieceCount; ++i) {
        archive.read(piece);
        output.write(piece);
      }
    }
    output.close();
  }
  archive.close();
}

}  // namespace debundle
