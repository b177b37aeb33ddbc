/*
 * Fills images from one value or from a seeded std::mt19937, whose sequence the C++ standard
 * fixes, so a seed gives the same image everywhere.
 */
#include "bundle/sample_images.h"

#include <random>

namespace debundle {

Image runImage(std::uint8_t value) {
  return Image(kImageSide * kImageSide, value);
}

Image tiledImage(unsigned seed) {
  constexpr int kTile = 8;
  constexpr int kNoiseOneIn = 20;
  std::mt19937 random(seed);
  const int palette = 3 + static_cast<int>(random() % 4);
  Image image(kImageSide * kImageSide);
  for (int y = 0; y < kImageSide; ++y) {
    for (int x = 0; x < kImageSide; ++x) {
      // Tiles count row by row, 8 to a row: x = 9, y = 8 lies in tile 9.
      const int tile = (y / kTile) * (kImageSide / kTile) + x / kTile;
      const bool noise = random() % kNoiseOneIn == 0;
      // With at most 6 colours the highest is 16 + 37 * 5 = 201, within a byte.
      image[static_cast<std::size_t>(y * kImageSide + x)] = static_cast<std::uint8_t>(
          noise ? random() % 256 : 16 + 37 * ((tile * 5 + static_cast<int>(seed)) % palette));
    }
  }
  return image;
}

Image noiseImage(unsigned seed, int colours) {
  std::mt19937 random(seed);
  Image image(kImageSide * kImageSide);
  for (auto& pixel : image) pixel = static_cast<std::uint8_t>(random() % colours);
  return image;
}

}  // namespace debundle
