// The PNG reader on every colour type and bit depth PNG has: indices kept
// as stored, everything else 8-bit RGB over black; and each PNG it refuses,
// with its message.
#include "bundle/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include "support/archive_bytes.h"
#include "support/png_files.h"

namespace debundle {
namespace {

using namespace debundle::testing;

constexpr int kSide = 64;

bool hasAlpha(int colourType) {
  return (colourType & PNG_COLOR_MASK_ALPHA) != 0;
}

// Every third pixel fully transparent where there is alpha.
bool opaque(int p) {
  return p % 3 != 0;
}

// Channel c of pixel p in `bitDepth` bits: a colour that differs from
// pixel to pixel and channel to channel; 16 bits carry it in their high
// byte and noise in the low one. Alpha is all or nothing.
std::uint16_t sampleOf(int p, int c, int colourType, int bitDepth) {
  const int top = (1 << bitDepth) - 1;
  if (hasAlpha(colourType) && c == channelsOf(colourType) - 1) return opaque(p) ? top : 0;
  const int value = (p * (c + 3) + c * 50) % 256;
  if (bitDepth == 16) return static_cast<std::uint16_t>(value << 8 | (p * 7 % 256));
  return static_cast<std::uint16_t>(value & top);
}

PngLayout layoutOf(int colourType, int bitDepth) {
  PngLayout layout{.colourType = colourType, .bitDepth = bitDepth};
  for (int p = 0; p < kSide * kSide; ++p) {
    for (int c = 0; c < channelsOf(colourType); ++c) {
      layout.samples.push_back(sampleOf(p, c, colourType, bitDepth));
    }
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 1 << bitDepth; ++i) {
      layout.palette.insert(layout.palette.end(),
                            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    }
  }
  return layout;
}

// A tRNS chunk: for indexed colour alphas that would make index 1
// transparent; otherwise pixel 5's colour is the transparent one.
PngLayout withTransparency(PngLayout layout) {
  const int channels = channelsOf(layout.colourType);
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
    layout.transparency = std::vector<std::uint16_t>{255, 0};
  } else {
    layout.transparency = std::vector<std::uint16_t>(layout.samples.begin() + 5 * channels,
                                                     layout.samples.begin() + 6 * channels);
  }
  return layout;
}

PngLayout interlaced(PngLayout layout) {
  layout.interlaced = true;
  return layout;
}

// What the reader should give for `layout`: the indices, or each pixel's
// channels widened or cut to 8 bits, grey as three equal channels, and
// black where alpha or the tRNS colour makes it transparent.
Bytes expectedPixels(const PngLayout& layout) {
  const int channels = channelsOf(layout.colourType);
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
    return Bytes(layout.samples.begin(), layout.samples.end());
  const auto to8 = [&](std::uint16_t sample) {
    if (layout.bitDepth == 16) return static_cast<std::uint8_t>(sample >> 8);
    return static_cast<std::uint8_t>(sample * 255 / ((1 << layout.bitDepth) - 1));
  };
  Bytes pixels;
  for (int p = 0; p < kSide * kSide; ++p) {
    const auto first = layout.samples.begin() + p * channels;
    const int colourChannels = hasAlpha(layout.colourType) ? channels - 1 : channels;
    bool shown = !hasAlpha(layout.colourType) || opaque(p);
    if (layout.transparency) {
      shown = !std::equal(first, first + colourChannels, layout.transparency->begin());
    }
    for (int c = 0; c < 3; ++c) {
      pixels.push_back(shown ? to8(first[colourChannels == 1 ? 0 : c]) : 0);
    }
  }
  return pixels;
}

TEST(PngReader, ReadsEveryColourTypeAndBitDepth) {
  const struct {
    PngLayout layout;
    std::string colours;
  } cases[] = {
      {layoutOf(PNG_COLOR_TYPE_PALETTE, 1), "1-bit indexed"},
      {layoutOf(PNG_COLOR_TYPE_PALETTE, 2), "2-bit indexed"},
      {interlaced(layoutOf(PNG_COLOR_TYPE_PALETTE, 4)), "4-bit indexed"},
      {layoutOf(PNG_COLOR_TYPE_PALETTE, 8), "8-bit indexed"},
      // Indices are kept, whatever their alpha.
      {withTransparency(layoutOf(PNG_COLOR_TYPE_PALETTE, 8)), "8-bit indexed"},
      {layoutOf(PNG_COLOR_TYPE_GRAY, 1), "1-bit grey"},
      {layoutOf(PNG_COLOR_TYPE_GRAY, 2), "2-bit grey"},
      {layoutOf(PNG_COLOR_TYPE_GRAY, 4), "4-bit grey"},
      {layoutOf(PNG_COLOR_TYPE_GRAY, 8), "8-bit grey"},
      {layoutOf(PNG_COLOR_TYPE_GRAY, 16), "16-bit grey"},
      {withTransparency(layoutOf(PNG_COLOR_TYPE_GRAY, 8)), "8-bit grey with a transparent colour"},
      {layoutOf(PNG_COLOR_TYPE_GRAY_ALPHA, 8), "8-bit grey with alpha"},
      {layoutOf(PNG_COLOR_TYPE_GRAY_ALPHA, 16), "16-bit grey with alpha"},
      {layoutOf(PNG_COLOR_TYPE_RGB, 8), "8-bit RGB"},
      {interlaced(layoutOf(PNG_COLOR_TYPE_RGB, 8)), "8-bit RGB"},
      {layoutOf(PNG_COLOR_TYPE_RGB, 16), "16-bit RGB"},
      {withTransparency(layoutOf(PNG_COLOR_TYPE_RGB, 8)), "8-bit RGB with a transparent colour"},
      {layoutOf(PNG_COLOR_TYPE_RGB_ALPHA, 8), "8-bit RGB with alpha"},
      {layoutOf(PNG_COLOR_TYPE_RGB_ALPHA, 16), "16-bit RGB with alpha"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours + (c.layout.interlaced ? ", interlaced" : ""));
    const PngImage image = readPng({"T.PNG", pngFile(c.layout)}, kSide, kSide);
    const bool indexed = c.layout.colourType == PNG_COLOR_TYPE_PALETTE;
    EXPECT_EQ(image.indexed, indexed);
    EXPECT_EQ(image.composited,
              !indexed && (hasAlpha(c.layout.colourType) || c.layout.transparency));
    EXPECT_EQ(image.colours, c.colours);
    EXPECT_EQ(image.pixels, expectedPixels(c.layout));
  }
}

// Alpha between none and all: libpng's blend with black.
TEST(PngReader, CompositesPartialAlphaOverBlack) {
  PngLayout layout{
      .width = 64, .height = 64, .colourType = PNG_COLOR_TYPE_RGB_ALPHA, .bitDepth = 8};
  for (int p = 0; p < kSide * kSide; ++p)
    layout.samples.insert(layout.samples.end(), {200, 100, 50, 128});
  const PngImage image = readPng({"T.PNG", pngFile(layout)}, kSide, kSide);
  EXPECT_EQ(Bytes(image.pixels.begin(), image.pixels.begin() + 3), (Bytes{100, 50, 25}));
}

TEST(PngReader, Refusals) {
  const Bytes good = pngFile(layoutOf(PNG_COLOR_TYPE_RGB, 8));
  PngLayout small = layoutOf(PNG_COLOR_TYPE_GRAY, 8);
  small.width = 32;
  small.height = 48;
  small.samples.resize(32 * 48);
  PngLayout wide = small;
  wide.width = 70000;
  wide.height = 1;
  wide.samples.assign(70000, 9);
  Bytes damaged = good;
  damaged[20] ^= 1;  // in the header's height: its CRC no longer matches
  const struct {
    Bytes file;
    std::string message;
  } cases[] = {
      {pngFile(small), "T.PNG: is 32 x 48 pixels; an image is 64 x 64"},
      {pngFile(wide), "T.PNG: is 70000 x 1 pixels; an image is 64 x 64"},
      {Bytes(good.begin(), good.begin() + good.size() / 2),
       "T.PNG: cannot be read as a PNG: the file ends early"},
      {Bytes(good.begin(), good.end() - 1), "T.PNG: cannot be read as a PNG: the file ends early"},
      {Bytes(good.begin(), good.begin() + 8),
       "T.PNG: cannot be read as a PNG: the file ends early"},
      {damaged, "T.PNG: cannot be read as a PNG: IHDR: CRC error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalOf([&] { readPng({"T.PNG", c.file}, kSide, kSide); }), c.message);
  }
}

// A picture's PNG may have any size up to a limit, checked before its
// pixels are read; an indexed one brings its palette as stored.
TEST(PngReader, ReadsAnySizeUpToALimit) {
  PngLayout layout = layoutOf(PNG_COLOR_TYPE_PALETTE, 8);
  layout.width = 32;
  layout.height = 48;
  layout.samples.resize(32 * 48);
  const InputFile file{"P.PNG", pngFile(layout)};
  const PngImage image = readPngUpTo(file, 32 * 48);
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 48);
  EXPECT_EQ(image.pixels, Bytes(layout.samples.begin(), layout.samples.end()));
  EXPECT_EQ(image.palette, layout.palette);
  EXPECT_EQ(refusalOf([&] { readPngUpTo(file, 32 * 48 - 1); }),
            "P.PNG: is 32 x 48 pixels; at most 1,535 pixels are read");
  EXPECT_EQ(readPngPalette(file), layout.palette);
  EXPECT_EQ(readPngPalette({"R.PNG", pngFile(layoutOf(PNG_COLOR_TYPE_GRAY, 8))}), Bytes{});
}

TEST(PngReader, KnowsAPngByItsSignature) {
  EXPECT_TRUE(isPng(pngFile(layoutOf(PNG_COLOR_TYPE_GRAY, 8))));
  EXPECT_TRUE(isPng(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  EXPECT_FALSE(isPng(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}));
  EXPECT_FALSE(isPng(Bytes(4096, 0x89)));
}

}  // namespace
}  // namespace debundle
