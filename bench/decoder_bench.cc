// decodeBlock against the plain stack-walking reference, in decoded bytes
// per second, on 64 different tiles of each shape (image-like, run-heavy,
// incompressible, and the hostile shapes whose codes walk dictionary loops),
// taken in turn so that no decoder can learn one block.
#include <benchmark/benchmark.h>

#include <string>

#include "convert/block_decoder.h"
#include "support/reference_decoder.h"
#include "tiles.h"

namespace debundle {
namespace {

// Decodes every block of every tile in turn with `decode`. Reports decoded
// bytes per second and the time per block, which the hostile shapes are
// held to against image-like blocks.
template <typename Decode>
void decodeInTurn(benchmark::State& state, const Shape& shape, Decode decode) {
  std::int64_t bytes = 0;
  std::int64_t blocksDecoded = 0;
  for (auto _ : state) {
    for (std::size_t t = 0; t < shape.tiles.size(); ++t) {
      const std::vector<EncodedBlock>& blocks = shape.tiles[t].blocks;
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        decode(t, b);
        bytes += static_cast<std::int64_t>(blocks[b].consumed);
      }
      blocksDecoded += static_cast<std::int64_t>(blocks.size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["per_block"] =
      benchmark::Counter(static_cast<double>(blocksDecoded),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void decoder(benchmark::State& state, const Shape& shape) {
  std::vector<std::vector<ByteBuffer>> streams;
  for (const Tile& tile : shape.tiles) {
    streams.emplace_back();
    for (const EncodedBlock& block : tile.blocks) {
      streams.back().push_back(ByteBuffer::ofBytes(block.stream));
    }
  }
  const PowerTable powers = buildPowerTable();
  BlockDecoder decoder(powers);
  decoder.startConversion();
  decodeInTurn(state, shape, [&](std::size_t t, std::size_t b) {
    benchmark::DoNotOptimize(
        decoder.decodeBlock(shape.tiles[t].blocks[b].lastEntry, streams[t][b]));
  });
}

void reference(benchmark::State& state, const Shape& shape) {
  ReferenceDecoder decoder;
  decoder.startConversion();
  decodeInTurn(state, shape, [&](std::size_t t, std::size_t b) {
    const EncodedBlock& block = shape.tiles[t].blocks[b];
    benchmark::DoNotOptimize(decoder.decodeBlock(block.lastEntry, block.stream));
  });
}

}  // namespace
}  // namespace debundle

int main(int argc, char** argv) {
  using namespace debundle;
  static const std::vector<Shape> shapes = benchShapes();
  for (const Shape& shape : shapes) {
    benchmark::RegisterBenchmark(("decoder/" + shape.name).c_str(), decoder, shape);
    benchmark::RegisterBenchmark(("reference/" + shape.name).c_str(), reference, shape);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
