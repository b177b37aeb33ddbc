// decodeBlock against the plain stack-walking reference, in decoded bytes
// per second, on a run-heavy, an image-like and an incompressible block.
#include <benchmark/benchmark.h>

#include "bundle/lzw_encoder.h"
#include "bundle/sample_images.h"
#include "convert/block_decoder.h"
#include "reference_decoder.h"

namespace debundle {
namespace {

enum class Kind { Runs, ImageLike, Incompressible, SelfLoops };

// Hostile: a run that fills the image, then 3,740 codes that each name the
// entry they define, whose chains loop to the walk's limit.
EncodedBlock selfLoops() {
  std::vector<int> codes{0x61};
  for (int next = 257; next < 4096; ++next) codes.push_back(next < 356 ? next - 1 : next);
  return {4095, packCodes(codes), 4096};
}

EncodedBlock blockOf(Kind kind) {
  switch (kind) {
    case Kind::Runs:
      return encodeBlock(runImage(0x61));
    case Kind::ImageLike:
      return encodeBlock(tiledImage(7));
    case Kind::Incompressible:
      break;
    case Kind::SelfLoops:
      return selfLoops();
  }
  return encodeBlock(noiseImage(7));
}

void decoder(benchmark::State& state, Kind kind) {
  const EncodedBlock block = blockOf(kind);
  const ByteBuffer stream = ByteBuffer::ofBytes(block.stream);
  const PowerTable powers = buildPowerTable();
  BlockDecoder decoder(powers);
  decoder.startConversion();
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decodeBlock(block.lastEntry, stream));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.consumed));
}

void reference(benchmark::State& state, Kind kind) {
  const EncodedBlock block = blockOf(kind);
  ReferenceDecoder decoder;
  decoder.startConversion();
  for (auto _ : state) benchmark::DoNotOptimize(decoder.decodeBlock(block.lastEntry, block.stream));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.consumed));
}

BENCHMARK_CAPTURE(decoder, runs, Kind::Runs);
BENCHMARK_CAPTURE(reference, runs, Kind::Runs);
BENCHMARK_CAPTURE(decoder, image_like, Kind::ImageLike);
BENCHMARK_CAPTURE(reference, image_like, Kind::ImageLike);
BENCHMARK_CAPTURE(decoder, incompressible, Kind::Incompressible);
BENCHMARK_CAPTURE(reference, incompressible, Kind::Incompressible);
BENCHMARK_CAPTURE(decoder, self_loops, Kind::SelfLoops);
BENCHMARK_CAPTURE(reference, self_loops, Kind::SelfLoops);

}  // namespace
}  // namespace debundle

BENCHMARK_MAIN();
