// The input and output of a walls conversion and nothing else: the same
// file layer, the same reads of WALLS.BND in the same pieces, the same
// 4096-byte writes of WALLS.DAT, but no decoding. Run in the folder that
// holds WALLS.BND; its time is the floor for `debundle walls`.
#include <cstdio>

#include "fileio/archive_file.h"
#include "platform/posix_host.h"

int main() {
  using namespace debundle;
  PosixHost host;
  ArchiveFile archive(host);
  ArchiveFile output(host);
  try {
    archive.open("walls.bnd", FileAccess::ReadExisting);
    output.open("walls.dat", FileAccess::WriteReplacing);
    ByteBuffer header = zeros(448);
    archive.read(header);
    output.write(header);
    output.write(zeros(1024 - 448));
    ByteBuffer lengths = zeros(2 * 448);
    archive.read(lengths);
    const ByteBuffer image = zeros(4096);
    for (int j = 0; j < 448; ++j) {
      archive.readInt16();
      ByteBuffer stream = zeros(getInt16(slice(lengths, 2 * j + 1, 2)));
      archive.read(stream);
      output.write(image);
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "io_floor: %s\n", failure.what());
    return 1;
  }
  return 0;
}
