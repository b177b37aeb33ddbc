// The sample walls' 448 images out to indexed PNG by bundle export and back
// in, as bundle walls DIR takes them: from indexed PNG (indices kept),
// from RGB PNG drawn in a palette of 256 colours (each distinct colour
// matched once by CIEDE2000), with dithering, and from RGB images of 4,096
// distinct colours each, the most a 64 x 64 image can hold.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bundle/archive_export.h"
#include "bundle/image_import.h"
#include "bundle/png_writer.h"
#include "bundle/sample_set.h"
#include "convert/wall_board_format.h"
#include "support/palette_images.h"

namespace debundle {
namespace {

using namespace debundle::testing;

constexpr int kWallImages = kWalls.blockCount;

std::vector<Bytes> wallImages() {
  const Bytes dat = samplePlainFiles(ArchiveKind::Walls).front().bytes;
  std::vector<Bytes> images;
  for (int j = 0; j < kWallImages; ++j) {
    const auto start = dat.begin() + kWalls.outputHeader + j * kImageSize;
    images.emplace_back(start, start + kImageSize);
  }
  return images;
}

// Image j as 4,096 colours no other pixel of any image has.
Bytes distinctColoursPng(int j) {
  Bytes rgb;
  for (int p = 0; p < 4096; ++p) {
    const int colour = j * 4096 + p;
    rgb.insert(rgb.end(),
               {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                static_cast<std::uint8_t>(colour)});
  }
  return rgbPngFile(64, 64, rgb);
}

// bundle export in memory, from the archive (unpacked by debundle itself)
// or from WALLS.DAT; writing the files to the disk is not in it.
void exportWalls(benchmark::State& state, const InputFile& source) {
  for (auto _ : state) {
    const Exported exported = exportedFiles(source, std::nullopt, std::nullopt);
    benchmark::DoNotOptimize(exported.files.data());
  }
  state.SetItemsProcessed(state.iterations() * kWallImages);
}

// One import, as one command makes, over every file.
void importWalls(benchmark::State& state, const std::vector<Bytes>& files, bool dither) {
  const Bytes palette = distinctColours(448);
  std::ostringstream notes;
  for (auto _ : state) {
    ImageImport import({palette, dither}, notes);
    for (const Bytes& file : files) benchmark::DoNotOptimize(import({"W.PNG", file}));
    notes.str("");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}

std::vector<Bytes> indexedFiles() {
  std::vector<Bytes> files;
  const Bytes palette = distinctColours(448);
  for (const Bytes& image : wallImages()) files.push_back(indexedPng(image, palette));
  return files;
}

std::vector<Bytes> rgbFiles() {
  std::vector<Bytes> files;
  const Bytes palette = distinctColours(448);
  for (const Bytes& image : wallImages()) files.push_back(rgbPng(image, palette));
  return files;
}

BENCHMARK_CAPTURE(exportWalls, archive, sampleArchive(ArchiveKind::Walls))
    ->Name("ExportWalls/448_from_the_archive")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportWalls, dat, sampleWalls())
    ->Name("ExportWalls/448_from_walls_dat")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importWalls, indexed, indexedFiles(), false)
    ->Name("ImportWalls/448_indexed_png")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importWalls, rgb, rgbFiles(), false)
    ->Name("ImportWalls/448_rgb_png")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importWalls, dithered, rgbFiles(), true)
    ->Name("ImportWalls/448_rgb_png_dithered")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importWalls, distinct, std::vector<Bytes>{distinctColoursPng(0)}, false)
    ->Name("ImportWalls/1_png_of_4096_distinct_colours")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace debundle

BENCHMARK_MAIN();
