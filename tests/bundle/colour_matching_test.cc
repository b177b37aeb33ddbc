// Colours matched as they look: CIELAB from sRGB, the CIEDE2000 difference
// against published values, the nearest palette colour where RGB distance
// would choose another, and Floyd-Steinberg dithering in linear light.
#include "bundle/colour_matching.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "bundle/image_import.h"
#include "support/palette_images.h"

namespace debundle {
namespace {

using namespace debundle::testing;

TEST(ColourMatching, SrgbToCielab) {
  const struct {
    std::uint8_t r, g, b;
    Lab lab;
  } cases[] = {
      {0, 0, 0, {0, 0, 0}},
      {255, 255, 255, {100, 0, 0}},
      {255, 0, 0, {53.2408, 80.0925, 67.2032}},
      {0, 0, 255, {32.2970, 79.1875, -107.8602}},
      {119, 119, 119, {50.0344, 0, 0}},
  };
  for (const auto& c : cases) {
    const Lab lab = labOf(c.r, c.g, c.b);
    EXPECT_NEAR(lab.lightness, c.lab.lightness, 1e-3) << int(c.r) << " " << int(c.b);
    EXPECT_NEAR(lab.a, c.lab.a, 1e-3) << int(c.r) << " " << int(c.b);
    EXPECT_NEAR(lab.b, c.lab.b, 1e-3) << int(c.r) << " " << int(c.b);
  }
}

// Pairs from the published CIEDE2000 test data (Sharma, Wu and Dalal),
// chosen for the formula's edge cases: hues either side of 0 and 180
// degrees, greys, the blue region's rotation term.
TEST(ColourMatching, Ciede2000MatchesItsPublishedTestData) {
  const struct {
    Lab x, y;
    double difference;
  } pairs[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
      {{50, 2.8361, -74.0200}, {50, 0, -82.7485}, 3.4412},
      {{50, -1, 2}, {50, 0, 0}, 2.3669},
      {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
      {{50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
      {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
      {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
  };
  for (const auto& pair : pairs) {
    EXPECT_NEAR(colourDifference(pair.x, pair.y), pair.difference, 1e-4);
    EXPECT_NEAR(colourDifference(pair.y, pair.x), pair.difference, 1e-4);
  }
}

// A palette of `colours` first, the rest of its 256 entries copies of the
// first.
Bytes paletteOf(std::initializer_list<std::array<std::uint8_t, 3>> colours) {
  Bytes palette;
  for (int i = 0; i < 256; ++i) {
    const auto& colour =
        i < static_cast<int>(colours.size()) ? colours.begin()[i] : *colours.begin();
    palette.insert(palette.end(), colour.begin(), colour.end());
  }
  return palette;
}

// Ochre (180, 144, 36) between a brown and a light orange: in RGB the
// brown is nearer (a distance of 80 against 88), but it looks twice as far
// (CIEDE2000 31.2 against 15.5), and the orange is chosen.
TEST(ColourMatching, TheNearestColourIsTheOneThatLooksNearest) {
  const std::array<std::uint8_t, 3> ochre{180, 144, 36}, brown{144, 72, 36}, orange{252, 180, 72};
  const auto rgbDistance = [&](const std::array<std::uint8_t, 3>& other) {
    int sum = 0;
    for (int c = 0; c < 3; ++c) sum += (ochre[c] - other[c]) * (ochre[c] - other[c]);
    return sum;
  };
  ASSERT_LT(rgbDistance(brown), rgbDistance(orange));
  PaletteMatcher matcher(paletteOf({brown, orange}));
  EXPECT_EQ(matcher.nearest(180, 144, 36), 1);
  EXPECT_EQ(matcher.nearest(144, 72, 36), 0);
}

// The search that stops at the lightness bound finds what trying every
// palette colour finds, for palettes bunched in lightness or spread.
TEST(ColourMatching, FindsWhatTryingEveryColourFinds) {
  std::mt19937 random(7);
  const auto byte = [&] { return static_cast<std::uint8_t>(random()); };
  Bytes spread(768), bunched(768);
  for (std::size_t i = 0; i < 768; i += 3) {
    spread[i] = byte(), spread[i + 1] = byte(), spread[i + 2] = byte();
    // Saturated colours of a few lightnesses.
    bunched[i] = static_cast<std::uint8_t>(i % 2 ? 200 : 20);
    bunched[i + 1] = static_cast<std::uint8_t>((i * 7) % 256);
    bunched[i + 2] = static_cast<std::uint8_t>(i % 5 * 60);
  }
  for (const Bytes& palette : {spread, bunched, greyPalette()}) {
    PaletteMatcher matcher(palette);
    std::vector<Lab> labs;
    for (std::size_t i = 0; i < 768; i += 3)
      labs.push_back(labOf(palette[i], palette[i + 1], palette[i + 2]));
    for (int n = 0; n < 2000; ++n) {
      const std::uint8_t r = byte(), g = byte(), b = byte();
      const Lab colour = labOf(r, g, b);
      std::size_t best = 0;
      for (std::size_t i = 1; i < labs.size(); ++i) {
        if (colourDifference(colour, labs[i]) < colourDifference(colour, labs[best])) best = i;
      }
      ASSERT_EQ(matcher.nearest(r, g, b), best) << int(r) << " " << int(g) << " " << int(b);
    }
  }
}

// Of equally near colours, the first; greys match the grey palette's own.
TEST(ColourMatching, TiesGoToTheFirstAndGreysToThemselves) {
  PaletteMatcher twice(paletteOf({{9, 9, 9}, {40, 80, 120}, {40, 80, 120}}));
  EXPECT_EQ(twice.nearest(40, 80, 121), 1);
  PaletteMatcher grey(greyPalette());
  for (int v = 0; v < 256; ++v) {
    const auto g = static_cast<std::uint8_t>(v);
    EXPECT_EQ(grey.nearest(g, g, g), v);
  }
}

// An RGB image drawn from a palette of distinct colours matches back to
// the indices it was drawn from.
TEST(ColourMatching, AnImageDrawnFromThePaletteMatchesBackToItsIndices) {
  std::mt19937 random(14);
  const Bytes palette = distinctColours(14);
  Bytes indices(4096);
  for (std::uint8_t& index : indices) index = static_cast<std::uint8_t>(random());
  const Bytes rgb = drawnIn(indices, palette);
  PaletteMatcher matcher(palette);
  EXPECT_EQ(matcher.match(rgb, 64, false), indices);
  EXPECT_EQ(matcher.match(rgb, 64, true), indices);  // no error to spread
}

// A flat grey of half the light of white, matched to black and white: each
// pixel white without dithering; with it, white and black pixels whose
// light averages the grey's, mixed in every row.
TEST(ColourMatching, DitheringKeepsTheLightOfAnArea) {
  const Bytes rgb(3 * 4096, 188);  // sRGB 188 is 50.3% of white's light
  PaletteMatcher matcher(paletteOf({{0, 0, 0}, {255, 255, 255}}));
  EXPECT_EQ(matcher.match(rgb, 64, false), Bytes(4096, 1));
  const Bytes dithered = matcher.match(rgb, 64, true);
  const auto whites = std::count(dithered.begin(), dithered.end(), 1);
  EXPECT_NEAR(static_cast<double>(whites) / 4096, 0.503, 0.01);
  for (std::size_t row = 0; row < 64; ++row) {
    const auto first = dithered.begin() + static_cast<std::ptrdiff_t>(64 * row);
    EXPECT_EQ(std::set<std::uint8_t>(first, first + 64), (std::set<std::uint8_t>{0, 1})) << row;
  }
}

}  // namespace
}  // namespace debundle
