// Writes WALLS.BND of 448 image-like blocks into the current folder, the
// archive that `debundle walls` and io_floor are timed on.
#include <cstdio>
#include <fstream>

#include "bundle/lzw_encoder.h"
#include "bundle/sample_images.h"

int main() {
  using namespace debundle;
  std::vector<std::uint8_t> archive(448, 0);  // header
  std::vector<EncodedBlock> blocks;
  for (unsigned j = 0; j < 448; ++j) blocks.push_back(encodeBlock(tiledImage(j)));
  const auto append16 = [&](int value) {
    archive.push_back(static_cast<std::uint8_t>(value));
    archive.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  for (const EncodedBlock& block : blocks) append16(static_cast<int>(block.stream.size()));
  for (const EncodedBlock& block : blocks) {
    append16(block.lastEntry);
    archive.insert(archive.end(), block.stream.begin(), block.stream.end());
  }
  std::ofstream("WALLS.BND", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()),
             static_cast<std::streamsize>(archive.size()));
  std::printf("WALLS.BND: %zu bytes\n", archive.size());
  return 0;
}
