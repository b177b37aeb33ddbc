/*
 * Cuts one archive into consecutive pictures: reads advance the archive's kept position, so the
 * order and sizes in kPictures alone decide where each picture starts.
 */
#include "convert/picture_extractor.h"

namespace debundle {

void extractPictures(Conversion& conversion) {
  ArchiveFile& archive = conversion.archive;
  ArchiveFile& output = conversion.output;
  archive.open(kPicturesArchiveName, FileAccess::ReadExisting);
  const ByteBuffer signature = ByteBuffer::ofText(kPictureSignature);
  for (const Picture& picture : kPictures) {
    ByteBuffer head = zeros(picture.headSize);
    archive.read(head);
    output.open(picture.fileName, FileAccess::WriteReplacing);
    // Positions count from 1, so this replaces the first six bytes in place and the head keeps its
    // size.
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
