#include "bundle/gif_codec.h"

#include <gtest/gtest.h>

#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

Bytes palette(std::initializer_list<std::uint8_t> rgb) {
  Bytes padded(rgb);
  padded.resize(3 * 256, 0);
  return padded;
}

// A 3 x 6 screen in background colour 7 with a 1 x 5 interlaced image at
// (1, 1) whose rows hold their own numbers.
const Bytes kInterlaced = {
    'G',  'I',  'F',  '8',  '7',  'a',  //
    3,    0,    6,    0,                // the logical screen, 3 x 6
    0x82, 7,    0,                      // a global table of 8 colours; background 7
    0,    0,    0,    10,   20,   30,  20, 40,  60,  30, 60,  90,   // colours 0 to 3
    40,   80,   120,  50,   100,  150, 60, 120, 180, 70, 140, 210,  // colours 4 to 7
    0x2C, 1,    0,    1,    0,    1,   0,  5,   0,                  // an image at (1, 1), 1 x 5
    0x40,                          // interlaced, no table of its own
    3,                             // 3-bit roots: clear 8, end 9, 4-bit codes
    4,    0x08, 0x24, 0x31, 0x09,  // clear, rows 0, 4, 2, 1, 3 (the passes' order), end
    0,    0x3B,                    // the end of the image; the trailer
};

// A 2 x 1 GIF89a with no global table and an image with its own table of
// two colours.
const Bytes kLocalTable = {
    'G',  'I',  'F',  '8', '9', 'a',           //
    2,    0,    1,    0,   0,   0,   0,        // the screen, 2 x 1, no global table
    0x2C, 0,    0,    0,   0,   2,   0, 1, 0,  // the image, 2 x 1
    0x80,                                      // a table of its own, 2 colours
    1,    2,    3,    4,   5,   6,             //
    2,                                         // 2-bit roots: clear 4, end 5, 3-bit codes
    2,    0x0C, 0x0A,                          // clear, 1, 0, end
    0,    0x3B,
};

Bytes withSignature(Bytes gif, std::string_view signature) {
  std::copy(signature.begin(), signature.end(), gif.begin());
  return gif;
}

const IndexedImage kStripes{4, 2, palette({9, 8, 7, 6, 5, 4, 3, 2, 1}), {0, 1, 2, 1, 2, 0, 0, 1}};

TEST(GifCodec, ReadsTheFirstImageOntoItsScreen) {
  const Bytes encoded = encodeGif87a(kStripes);
  const struct {
    const char* what;
    Bytes gif;
    IndexedImage expected;
  } cases[] = {
      {"GIF87a, from giflib's encoder", encoded, kStripes},
      {"GIF89a", withSignature(encoded, "GIF89a"), kStripes},
      {"a table of the image's own", kLocalTable, {2, 1, palette({1, 2, 3, 4, 5, 6}), {1, 0}}},
      {"interlaced, on a larger screen",
       kInterlaced,
       {3,
        6,
        Bytes(kInterlaced.begin() + 13, kInterlaced.begin() + 37),
        {7, 7, 7, 7, 0, 7, 7, 1, 7, 7, 2, 7, 7, 3, 7, 7, 4, 7}}},
  };
  for (const auto& c : cases) {
    const GifReading reading = readGif(c.gif);
    ASSERT_TRUE(reading.image) << c.what << ": " << reading.fault;
    EXPECT_EQ(reading.image->width, c.expected.width) << c.what;
    EXPECT_EQ(reading.image->height, c.expected.height) << c.what;
    Bytes expectedPalette = c.expected.palette;
    expectedPalette.resize(3 * 256, 0);
    EXPECT_EQ(reading.image->palette, expectedPalette) << c.what;
    EXPECT_EQ(reading.image->pixels, c.expected.pixels) << c.what;
    EXPECT_EQ(reading.length, c.gif.size()) << c.what;  // each ends at its trailer
  }
}

TEST(GifCodec, RefusesWhatGiflibCannotRead) {
  Bytes hugeScreen = kLocalTable;
  hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF;
  Bytes noImage(kLocalTable.begin(), kLocalTable.begin() + 13);
  noImage.push_back(0x3B);  // the trailer straight after the screen
  const struct {
    const char* what;
    Bytes gif;
    std::string message;
  } cases[] = {
      {"an empty file",
       {},
       "it ends early, after 0 bytes (giflib: Failed to read from given file)"},
      {"no GIF", textBytes("\x89PNG\r\n\x1a\n"), "Data is not in GIF format"},
      {"cut inside its image", Bytes(kInterlaced.begin(), kInterlaced.end() - 4),
       "it ends early, after 51 bytes (giflib: Failed to read from given file)"},
      // giflib names no fault for this one.
      {"cut before its image data", Bytes(kLocalTable.begin(), kLocalTable.begin() + 29),
       "it ends early, after 29 bytes"},
      {"a screen of 65,535 x 65,535", hugeScreen,
       "its logical screen of 65535 x 65535 pixels is larger than 16,777,216 pixels"},
      {"no image", noImage, "No Image Descriptor detected"},
  };
  for (const auto& c : cases) {
    const GifReading reading = readGif(c.gif);
    EXPECT_FALSE(reading.image) << c.what;
    EXPECT_EQ(reading.fault, c.message) << c.what;
  }
  EXPECT_EQ(refusalOf([] {
              decodeGif({"dir/P.GIF", {}});
            }),
            "dir/P.GIF: is not a GIF that giflib reads: it ends early, after 0 bytes (giflib: "
            "Failed to read from given file)");
}

TEST(GifCodec, EncodesGif87aWithTheSmallestTableThatHoldsEveryIndex) {
  const struct {
    std::uint8_t highest;  // the largest index the pixels use
    int tableSize;
  } cases[] = {{0, 2}, {1, 2}, {2, 4}, {15, 16}, {16, 32}, {255, 256}};
  for (const auto& c : cases) {
    IndexedImage image{300, 7, {}, {}};
    for (int i = 0; i < 3 * 256; ++i) image.palette.push_back(static_cast<std::uint8_t>(i * 7));
    for (int i = 0; i < 300 * 7; ++i) {
      image.pixels.push_back(static_cast<std::uint8_t>(i * 31 % (c.highest + 1)));
    }
    const Bytes gif = encodeGif87a(image);
    EXPECT_EQ(Bytes(gif.begin(), gif.begin() + 6), textBytes("GIF87a"));
    EXPECT_EQ(2 << (gif[10] & 7), c.tableSize) << int{c.highest};
    const GifReading reading = readGif(gif);
    ASSERT_TRUE(reading.image) << reading.fault;
    EXPECT_EQ(reading.image->pixels, image.pixels);
    Bytes kept(image.palette.begin(), image.palette.begin() + 3 * c.tableSize);
    kept.resize(3 * 256, 0);  // the entries above the table read as black
    EXPECT_EQ(reading.image->palette, kept);
  }
}

TEST(GifCodec, IndexesRgbExactlyUpTo256Colours) {
  // 256 colours, each twice, in an order unlike their indices.
  Bytes rgb;
  for (int i = 0; i < 512; ++i) {
    const int c = (i * 97) % 256;
    rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(255 - c),
                           static_cast<std::uint8_t>(c / 2)});
  }
  const IndexedImage image = indexColours(32, 16, rgb);
  EXPECT_EQ(image.palette.size(), 3u * 256);
  for (std::size_t i = 0; i < 512; ++i) {
    const std::size_t at = 3u * image.pixels[i];
    EXPECT_EQ(Bytes(image.palette.begin() + static_cast<std::ptrdiff_t>(at),
                    image.palette.begin() + static_cast<std::ptrdiff_t>(at + 3)),
              Bytes(rgb.begin() + static_cast<std::ptrdiff_t>(3 * i),
                    rgb.begin() + static_cast<std::ptrdiff_t>(3 * i + 3)))
        << i;
  }
  EXPECT_EQ(image.pixels[0], 0);  // the first colour seen
  EXPECT_EQ(image.pixels[1], 1);
}

TEST(GifCodec, QuantisesMoreThan256ColoursToNearbyOnes) {
  // A smooth 64 x 64 field of 4,096 colours.
  Bytes rgb;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(4 * y),
                             static_cast<std::uint8_t>(2 * (x + y))});
    }
  }
  const IndexedImage image = indexColours(64, 64, rgb);
  ASSERT_EQ(image.pixels.size(), 4096u);
  long error = 0;
  for (std::size_t i = 0; i < 4096; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      error += std::abs(image.palette[3u * image.pixels[i] + c] - rgb[3 * i + c]);
    }
  }
  // giflib's quantiser first keeps 5 bits a channel; it gives about 7 a
  // channel on average here, where grey would give some 80.
  EXPECT_LE(error, 3 * 4096 * 8);
  EXPECT_EQ(refusalOf([] { indexColours(2, 2, Bytes(11)); }),
            "RGB pixels of 11 bytes are no 2 x 2 picture");
}

}  // namespace
}  // namespace debundle
