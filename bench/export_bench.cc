// bundle export of the sample walls in memory: the archive unpacked by
// debundle itself, then its 448 images encoded as indexed PNGs; and the
// PNG encoding alone. The files' writing to the disk is not in it.
#include <benchmark/benchmark.h>

#include "bundle/archive_export.h"
#include "bundle/sample_set.h"

namespace debundle {
namespace {

void exportWalls(benchmark::State& state, const InputFile& source) {
  for (auto _ : state) {
    const Exported exported = exportedFiles(source, std::nullopt, std::nullopt);
    benchmark::DoNotOptimize(exported.files.data());
  }
  state.counters["per_image"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 448,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExportWallsArchive(benchmark::State& state) {
  exportWalls(state, sampleArchive(ArchiveKind::Walls));
}
BENCHMARK(BM_ExportWallsArchive)->Unit(benchmark::kMillisecond);

void BM_ExportWallsDat(benchmark::State& state) {
  exportWalls(state, sampleWalls());
}
BENCHMARK(BM_ExportWallsDat)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace debundle

BENCHMARK_MAIN();
