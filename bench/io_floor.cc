// The input and output of a walls conversion and nothing else: the same
// file layer, the same reads of WALLS.BND in the same pieces, the same
// 4096-byte writes of WALLS.DAT, but no decoding. Run in the folder that
// holds WALLS.BND; its time is the floor for `debundle walls`.
#include <cstdio>

#include "convert/wall_board_format.h"
#include "fileio/archive_file.h"
#include "platform/posix_host.h"

int main() {
  using namespace debundle;
  PosixHost host;
  ArchiveFile archive(host);
  ArchiveFile output(host);
  try {
    archive.open(kWalls.archiveName, FileAccess::ReadExisting);
    output.open(kWalls.outputName, FileAccess::WriteReplacing);
    ByteBuffer header = zeros(kWalls.archiveHeader);
    archive.read(header);
    output.write(header);
    output.write(zeros(kWalls.outputHeader - kWalls.archiveHeader));
    ByteBuffer lengths = zeros(lengthTableSize(kWalls));
    archive.read(lengths);
    const ByteBuffer image = zeros(kImageSize);
    for (int j = 0; j < kWalls.blockCount; ++j) {
      archive.readInt16();
      ByteBuffer stream =
          zeros(getInt16(slice(lengths, kBlockLengthSize * j + 1, kBlockLengthSize)));
      archive.read(stream);
      output.write(image);
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "io_floor: %s\n", failure.what());
    return 1;
  }
  return 0;
}
