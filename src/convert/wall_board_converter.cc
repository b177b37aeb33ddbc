#include "convert/wall_board_converter.h"

#include <string_view>

#include "convert/block_decoder.h"

namespace debundle {
namespace {

// WALLS.BND                              BOARDS.BND
//   0     448 bytes  header                0    120 bytes  length table
//   448   896 bytes  length table          120  the 60 blocks
//   1344  the 448 blocks
// Length-table entry j (Int16) counts the code-stream bytes of block j.
// Block j is its last-entry number W (Int16) and then its code stream, so
// block j + 1 starts 2 + entry j bytes after block j. The archive is read in
// order from its start; anything after the last block is ignored.
//
// WALLS.DAT is the header, zeros up to offset 1024, then the 448 images;
// BOARDS.DAT is the 60 images alone.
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
    output.write(zeros(variant.outputHeader - size(header)));
  }
  ByteBuffer lengths = zeros(2 * variant.blockCount);
  archive.read(lengths);
  BlockDecoder decoder(conversion.powers);
  decoder.startConversion();
  for (int j = 0; j < variant.blockCount; ++j) {
    const std::int16_t lastEntry = archive.readInt16();
    ByteBuffer stream = zeros(getInt16(slice(lengths, 2 * j + 1, 2)));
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
