/*
 * Builds the tiles that the benchmarks decode. Ordinary shapes start as seeded images and are
 * encoded to one block each, while hostile shapes arrive as blocks and are decoded here to learn
 * their pixels. Seeds and variants cover fixed ranges, so a tile does not depend on the run.
 */
#include "tiles.h"

#include <algorithm>
#include <random>

#include "bundle/sample_images.h"
#include "convert/block_decoder.h"
#include "support/looping_blocks.h"

namespace debundle {
namespace {

constexpr int kTiles = 64;

// Runs of 256 to 2,303 pixels of random values.
Bytes runHeavyImage(unsigned seed) {
  std::mt19937 random(seed);
  Bytes image;
  while (image.size() < 4096) {
    image.insert(image.end(), 256 + random() % 2048, static_cast<std::uint8_t>(random()));
  }
  // The last run may overshoot: 4,000 pixels and a run of 300 make 4,300, cut here to 4,096.
  image.resize(4096);
  return image;
}

Tile tileOf(const Bytes& image) {
  const EncodedBlock block = encodeBlock(image);
  // Keeps only the pixels the block encodes, so that all decoders yield the same bytes.
  return {{block},
          Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(block.consumed))};
}

}  // namespace

std::vector<Shape> benchShapes() {
  std::vector<Shape> all = {{"image-like", {}}, {"run-heavy", {}}, {"incompressible", {}}};
  for (unsigned seed = 1; seed <= kTiles; ++seed) {
    all[0].tiles.push_back(tileOf(tiledImage(seed)));
    all[1].tiles.push_back(tileOf(runHeavyImage(seed)));
    all[2].tiles.push_back(tileOf(noiseImage(seed)));
  }
  const PowerTable powers = buildPowerTable();
  for (int variant = 0; variant < kTiles; ++variant) {
    for (testing::HostileShape& hostile : testing::hostileShapes(variant)) {
      auto named = std::find_if(all.begin(), all.end(),
                                [&](const Shape& shape) { return shape.name == hostile.name; });
      // Inserting may move the elements, so `named` takes the returned iterator.
      if (named == all.end()) named = all.insert(all.end(), {hostile.name, {}});
      // A new decoder for each tile keeps earlier tiles from affecting its pixels.
      BlockDecoder decoder(powers);
      decoder.startConversion();
      Bytes pixels;
      for (const EncodedBlock& block : hostile.blocks) {
        const ByteBuffer& image =
            decoder.decodeBlock(block.lastEntry, ByteBuffer::ofBytes(block.stream));
        // Overwritten by each block, so the last one's image remains.
        pixels.assign(image.bytes().begin(), image.bytes().end());
      }
      named->tiles.push_back({std::move(hostile.blocks), std::move(pixels)});
    }
  }
  return all;
}

}  // namespace debundle
