// Writes WALLS.BND of 448 image-like blocks (the sample walls) into the
// current folder, the archive that `debundle walls` and io_floor are timed on.
#include <cstdio>
#include <fstream>

#include "bundle/sample_set.h"
#include "bundle/wall_board_packer.h"

int main() {
  using namespace debundle;
  const Bytes archive = packWallsOrBoards(sampleWalls(), kWalls);
  std::ofstream("WALLS.BND", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()),
             static_cast<std::streamsize>(archive.size()));
  std::printf("WALLS.BND: %zu bytes\n", archive.size());
  return 0;
}
