// Writes WALLS.BND into the current folder, the archive that `debundle
// walls` and io_floor are timed on: by default 448 image-like blocks (the
// sample walls); given the name of a hostile shape, that shape's blocks in
// turn, each stream padded to the largest a block can hold, so that the
// archive is as large as the format allows.
// Usage: make_walls [two-entry-loops | stale-loop | self-loops | long-stale-run]
#include <cstdio>
#include <fstream>
#include <string_view>

#include "bundle/sample_set.h"
#include "bundle/wall_board_packer.h"
#include "support/archive_bytes.h"
#include "support/looping_blocks.h"

namespace {

using namespace debundle;

constexpr std::size_t kLargestStream = 32764;

Bytes hostileWalls(const std::vector<EncodedBlock>& shape) {
  std::vector<EncodedBlock> blocks;
  for (std::size_t j = 0; j < 448; ++j) {
    blocks.push_back(shape[j % shape.size()]);
    blocks.back().stream.resize(kLargestStream, 0);  // bytes past the codes are never read
  }
  return testing::wallBoardArchive(Bytes(448, 0), blocks);
}

}  // namespace

int main(int argc, char** argv) {
  Bytes archive;
  if (argc < 2) {
    archive = packWallsOrBoards(sampleWalls(), kWalls);
  } else {
    for (const testing::HostileShape& shape : testing::hostileShapes()) {
      if (std::string_view(argv[1]) == shape.name) archive = hostileWalls(shape.blocks);
    }
    if (archive.empty()) {
      std::fprintf(stderr, "make_walls: no shape %s\n", argv[1]);
      return 2;
    }
  }
  std::ofstream("WALLS.BND", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()),
             static_cast<std::streamsize>(archive.size()));
  std::printf("WALLS.BND: %zu bytes\n", archive.size());
  return 0;
}
