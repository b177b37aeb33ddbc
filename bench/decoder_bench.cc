// decodeBlock against the plain stack-walking reference, in decoded bytes
// per second, on a run-heavy, an image-like and an incompressible block, and
// on the hostile shapes whose codes walk dictionary loops.
#include <benchmark/benchmark.h>

#include <string>

#include "bundle/lzw_encoder.h"
#include "bundle/sample_images.h"
#include "convert/block_decoder.h"
#include "reference_decoder.h"
#include "support/looping_blocks.h"

namespace debundle {
namespace {

// The blocks of each case, decoded in turn.
std::vector<testing::HostileShape> cases() {
  std::vector<testing::HostileShape> all = {
      {"runs", {encodeBlock(runImage(0x61))}},
      {"image_like", {encodeBlock(tiledImage(7))}},
      {"incompressible", {encodeBlock(noiseImage(7))}},
  };
  for (testing::HostileShape& shape : testing::hostileShapes()) all.push_back(std::move(shape));
  return all;
}

template <typename Decode>
void decodeInTurn(benchmark::State& state, const std::vector<EncodedBlock>& blocks,
                  Decode decode) {
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      decode(i);
      bytes += static_cast<std::int64_t>(blocks[i].consumed);
    }
  }
  state.SetBytesProcessed(bytes);
}

void decoder(benchmark::State& state, const std::vector<EncodedBlock>& blocks) {
  std::vector<ByteBuffer> streams;
  for (const EncodedBlock& block : blocks) streams.push_back(ByteBuffer::ofBytes(block.stream));
  const PowerTable powers = buildPowerTable();
  BlockDecoder decoder(powers);
  decoder.startConversion();
  decodeInTurn(state, blocks, [&](std::size_t i) {
    benchmark::DoNotOptimize(decoder.decodeBlock(blocks[i].lastEntry, streams[i]));
  });
}

void reference(benchmark::State& state, const std::vector<EncodedBlock>& blocks) {
  ReferenceDecoder decoder;
  decoder.startConversion();
  decodeInTurn(state, blocks, [&](std::size_t i) {
    benchmark::DoNotOptimize(decoder.decodeBlock(blocks[i].lastEntry, blocks[i].stream));
  });
}

}  // namespace
}  // namespace debundle

int main(int argc, char** argv) {
  using namespace debundle;
  for (const testing::HostileShape& shape : cases()) {
    benchmark::RegisterBenchmark((std::string("decoder/") + shape.name).c_str(), decoder,
                                 shape.blocks);
    benchmark::RegisterBenchmark((std::string("reference/") + shape.name).c_str(), reference,
                                 shape.blocks);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
