#include "convert/picture_extractor.h"

namespace debundle {

// TANVO.BND holds three pictures back to back with no directory:
//   offset 0       7,649 bytes   1.GIF
//   offset 7,649   8,258 bytes   2.GIF
//   offset 15,907  91,033 bytes  3.GIF
// and nothing after 106,940 is read. The first six bytes of each picture
// are replaced by the signature, whatever the archive holds there.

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
      ByteBuffer piece = zeros(kPicturePieceSize);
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
