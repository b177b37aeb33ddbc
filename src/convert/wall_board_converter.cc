/*
 * Turns an archive of compressed blocks into one file of images in a single forward pass, with the
 * variant supplying names, counts and header sizes. Nothing seeks, so the reads must keep the
 * archive's own order.
 */
#include "convert/wall_board_converter.h"

#include "convert/block_decoder.h"

namespace debundle {
namespace {

void convertWallsOrBoards(Conversion& conversion, const WallBoardVariant& variant) {
  ArchiveFile& archive = conversion.archive;
  ArchiveFile& output = conversion.output;
  archive.open(variant.archiveName, FileAccess::ReadExisting);
  output.open(variant.outputName, FileAccess::WriteReplacing);
  conversion.progress.writeText(variant.progress);
  if (variant.outputHeader > 0) {
    ByteBuffer header = zeros(variant.archiveHeader);
    archive.read(header);
    output.write(header);
    // For walls this adds 1024 - 448 = 576 zeros, which puts the first image at offset 1024.
    output.write(zeros(variant.outputHeader - size(header)));
  }
  ByteBuffer lengths = zeros(lengthTableSize(variant));
  archive.read(lengths);
  BlockDecoder decoder(conversion.powers);
  decoder.startConversion();
  for (int j = 0; j < variant.blockCount; ++j) {
    const std::int16_t lastEntry = archive.readInt16();
    // Slice positions count from 1, so block 2's entry is bytes 5 and 6; a negative length fails
    // in zeros.
    ByteBuffer stream = zeros(getInt16(slice(lengths, kBlockLengthSize * j + 1, kBlockLengthSize)));
    archive.read(stream);
    output.write(decoder.decodeBlock(lastEntry, stream));
    if (conversion.observer != nullptr) conversion.observer->blockDecoded(j, decoder.lastCount());
  }
  output.close();
  archive.close();
}

}  // namespace

void convertWalls(Conversion& conversion) {
  convertWallsOrBoards(conversion, kWalls);
}

void convertBoards(Conversion& conversion) {
  convertWallsOrBoards(conversion, kBoards);
}

}  // namespace debundle
