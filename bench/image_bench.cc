// The sample walls' 448 images out to indexed PNG and back in, as bundle
// export and bundle walls DIR take them: from indexed PNG (indices kept),
// from RGB PNG drawn in a palette of 256 colours (each distinct colour
// matched once by CIEDE2000), with dithering, and from RGB images of 4,096
// distinct colours each, the most a 64 x 64 image can hold.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <sstream>

#include "bundle/image_import.h"
#include "bundle/png_writer.h"
#include "bundle/sample_set.h"
#include "convert/wall_board_format.h"

namespace debundle {
namespace {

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

// 256 distinct colours.
Bytes colourPalette() {
  std::mt19937 random(448);
  std::set<std::uint32_t> seen;
  Bytes palette;
  while (seen.size() < 256) {
    const std::uint32_t colour = random() & 0xFFFFFF;
    if (!seen.insert(colour).second) continue;
    palette.insert(palette.end(),
                   {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                    static_cast<std::uint8_t>(colour)});
  }
  return palette;
}

Bytes rgbPng(const Bytes& image, const Bytes& palette) {
  Sheet sheet{64, 64, {}};
  for (const std::uint8_t index : image) {
    sheet.rgb.insert(sheet.rgb.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
  }
  return encodePng(sheet);
}

// Image j as 4,096 colours no other pixel of any image has.
Bytes distinctColoursPng(int j) {
  Sheet sheet{64, 64, {}};
  for (int p = 0; p < 4096; ++p) {
    const int colour = j * 4096 + p;
    sheet.rgb.insert(sheet.rgb.end(),
                     {static_cast<std::uint8_t>(colour >> 16),
                      static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)});
  }
  return encodePng(sheet);
}

void exportWalls(benchmark::State& state) {
  const std::vector<Bytes> images = wallImages();
  const Bytes palette = colourPalette();
  for (auto _ : state) {
    for (const Bytes& image : images) {
      benchmark::DoNotOptimize(encodeIndexedPng({64, 64, palette, image}));
    }
  }
  state.SetItemsProcessed(state.iterations() * kWallImages);
}

// One import, as one command makes, over every file.
void importWalls(benchmark::State& state, const std::vector<Bytes>& files, bool dither) {
  const Bytes palette = colourPalette();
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
  for (const Bytes& image : wallImages())
    files.push_back(encodeIndexedPng({64, 64, colourPalette(), image}));
  return files;
}

std::vector<Bytes> rgbFiles() {
  std::vector<Bytes> files;
  const Bytes palette = colourPalette();
  for (const Bytes& image : wallImages()) files.push_back(rgbPng(image, palette));
  return files;
}

BENCHMARK(exportWalls)->Name("ExportWalls/448_indexed_png")->Unit(benchmark::kMillisecond);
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
