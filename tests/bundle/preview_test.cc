/*
 * Checks the preview path from a file of images to a PNG: imagesOf yields the raw 64 x 64 images,
 * drawSheet lays them out as one indexed picture, and encodeIndexedPng writes it. images fills a
 * source with value's pattern, so a test can compute the index expected at a given place on the
 * sheet. Some tests look at the sheet's indices directly, others decode the PNG with libpng and
 * compare colours. Archives are packed in the test and then unpacked whole, cut short or damaged.
 */
#include "bundle/preview.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

#include "bundle/png_writer.h"
#include "bundle/sample_set.h"
#include "bundle/wall_board_packer.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/indexed_png.h"

namespace debundle {
namespace {

using namespace debundle::testing;

struct Png {
  int width;
  int height;
  Bytes rgb;

  std::array<int, 3> at(int x, int y) const {
    // Rows are packed with no padding: (3, 5) in a picture 64 wide starts at (5 * 64 + 3) * 3 =
    // 969. x and y must lie inside the picture.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Read back by libpng, as any viewer reads it.
Png readPng(const Bytes& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
  // The format is chosen between the two libpng calls, because PNG_IMAGE_SIZE and the final read
  // both depend on it.
  image.format = PNG_FORMAT_RGB;
  Png png{static_cast<int>(image.width), static_cast<int>(image.height),
          Bytes(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 means rows packed without gaps, which Png::at relies on.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr));
  return png;
}

// Image j's pixel at (x, y).
std::uint8_t value(int j, int x, int y) {
  // The sum wraps at 256: value(17, 3, 5) is 272 + 3 + 15 = 290, stored as 34. Neighbouring images
  // start 16 apart, so a swap of two adjacent ones shows.
  return static_cast<std::uint8_t>(j * 16 + x + 3 * y);
}

InputFile images(std::string name, int count, std::size_t header = 0) {
  Bytes bytes(header, 0xEE);
  for (int j = 0; j < count; ++j) {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) bytes.push_back(value(j, x, y));
    }
  }
  return {std::move(name), std::move(bytes)};
}

std::array<int, 3> grey(std::uint8_t v) {
  return {v, v, v};
}

// Both ends are included: ranged(2, 4) selects three images.
SheetOptions ranged(int first, int last) {
  SheetOptions options;
  options.only = EntryRange{first, last};
  return options;
}

SheetOptions inColumns(int columns) {
  SheetOptions options;
  options.columns = columns;
  return options;
}

SheetOptions scaled(int scale) {
  SheetOptions options;
  options.scale = scale;
  return options;
}

// Goes through readPalette, so a raw palette with no byte above 63 is scaled up to 0-255 before it
// reaches the sheet.
SheetOptions coloured(const Bytes& paletteFile) {
  SheetOptions options;
  options.palette = readPalette({"P", paletteFile});
  return options;
}

struct Pixel {
  int x, y;
  std::array<int, 3> rgb;
};

struct SheetCase {
  const char* what;
  InputFile source;
  SheetOptions options;
  int width, height;
  std::vector<Pixel> pixels;
};

// Cells are 64 pixels times the scale, with a gap of one pixel times the scale, so at scale 1
// column c starts at 65c. With 16 columns image 17 lands in row 1, column 1; with 5 columns image
// 11 is in row 2, column 1, and the cell after it stays black. At scale 2 the second image starts
// at 130, so x = 131 still shows its column 0.
TEST(Preview, SheetsReadBackByLibpng) {
  Bytes eightBit, sixBit;
  for (int v = 0; v < 256; ++v) {
    eightBit.insert(eightBit.end(),
                    {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), 7});
    // The values stay at 63 or below, which marks the file as 6-bit; index 1 holds (1, 62, 0) and
    // is expected as (4, 251, 0).
    sixBit.insert(sixBit.end(),
                  {static_cast<std::uint8_t>(v % 64), static_cast<std::uint8_t>(63 - v % 64), 0});
  }
  const SheetCase cases[] = {
      {"one image", images("B.DAT", 1), {}, 64, 64, {{3, 5, grey(value(0, 3, 5))}}},
      {"a full walls file",
       images("walls.dat", 448, 1024),
       {},
       16 * 64 + 15,
       28 * 64 + 27,
       {{0, 0, grey(value(0, 0, 0))},
        {65 + 3, 65 + 5, grey(value(17, 3, 5))},  // row 1, column 1
        {64, 0, {0, 0, 0}},                       // the gap
        {15 * 65 + 63, 27 * 65 + 63, grey(value(447, 63, 63))}}},
      {"a range",
       images("B.DAT", 6),
       ranged(2, 4),
       3 * 64 + 2,
       64,
       {{0, 0, grey(value(2, 0, 0))}, {65, 0, grey(value(3, 0, 0))}}},
      {"a single image", images("B.DAT", 6), ranged(4, 4), 64, 64, {{0, 0, grey(value(4, 0, 0))}}},
      {"columns",
       images("B.DAT", 12),
       inColumns(5),
       5 * 64 + 4,
       3 * 64 + 2,
       {{65, 130, grey(value(11, 0, 0))}, {130, 130, {0, 0, 0}}}},
      {"scaled",
       images("B.DAT", 2),
       scaled(2),
       2 * 128 + 2,
       128,
       {{7, 9, grey(value(0, 3, 4))}, {128, 0, {0, 0, 0}}, {131, 0, grey(value(1, 0, 0))}}},
      {"an 8-bit palette",
       images("B.DAT", 1),
       coloured(eightBit),
       64,
       64,
       {{3, 5, {value(0, 3, 5), 255 - value(0, 3, 5), 7}}}},
      {"a 6-bit palette",
       images("B.DAT", 1),
       coloured(sixBit),
       64,
       64,
       {{1, 0, {(1 * 255 + 31) / 63, (62 * 255 + 31) / 63, 0}}}},
  };
  for (const SheetCase& c : cases) {
    const Png png =
        readPng(encodeIndexedPng(drawSheet(c.source, imagesOf(c.source).bytes, c.options)));
    EXPECT_EQ(png.width, c.width) << c.what;
    EXPECT_EQ(png.height, c.height) << c.what;
    for (const Pixel& pixel : c.pixels) {
      EXPECT_EQ(png.at(pixel.x, pixel.y), pixel.rgb)
          << c.what << " at " << pixel.x << "," << pixel.y;
    }
  }
}

// A palette whose darkest entry is 200 and lightest 13, neither at an end.
Bytes shuffledPalette() {
  Bytes palette(768);
  for (std::size_t i = 0; i < 256; ++i) {
    // Red stays in 20 to 219 and green is 90, so no other entry ties with the black and white set
    // below.
    palette[3 * i] = static_cast<std::uint8_t>(20 + i % 200);
    palette[3 * i + 1] = 90;
    palette[3 * i + 2] = static_cast<std::uint8_t>(i);
  }
  palette[3 * 200] = palette[3 * 200 + 1] = palette[3 * 200 + 2] = 0;
  palette[3 * 13] = palette[3 * 13 + 1] = palette[3 * 13 + 2] = 255;
  return palette;
}

// The sheet is the images' own indices with the whole palette: the gap and
// a number's background in the darkest entry, its digits in the lightest.
TEST(Preview, SheetsKeepTheIndicesAndThePalette) {
  const InputFile source = images("B.DAT", 12);
  SheetOptions options = inColumns(5);
  options.palette = shuffledPalette();
  const IndexedImage sheet = drawSheet(source, imagesOf(source).bytes, options);
  EXPECT_EQ(sheet.palette, options.palette);
  const auto at = [&](int x, int y) {
    return sheet.pixels[static_cast<std::size_t>(y * sheet.width + x)];
  };
  EXPECT_EQ(at(65 + 3, 65 + 5), value(6, 3, 5));
  EXPECT_EQ(at(64, 0), 200);
  EXPECT_EQ(readIndexedPng(encodeIndexedPng(sheet)).pixels, sheet.pixels);
}

TEST(Preview, NumbersInTheTopLeftCorner) {
  // Each row of the label as drawn: '#' a digit's pixel, '.' its
  // background, ' ' the image.
  const std::vector<std::string> seven{".....  ",  //
                                       ".###.  ",  //
                                       "...#.  ",  //
                                       "..#..  ",  //
                                       "..#..  ",  //
                                       "..#..  ",  //
                                       ".....  ",  //
                                       "       "};
  const std::vector<std::string> fortySeven{".........  ",  //
                                            ".#.#.###.  ",  //
                                            ".#.#...#.  ",  //
                                            ".###..#..  ",  //
                                            "...#..#..  ",  //
                                            "...#..#..  ",  //
                                            ".........  ",  //
                                            "           "};
  const struct {
    int number, scale;
    std::vector<std::string> rows;
  } cases[] = {{7, 1, seven}, {7, 3, seven}, {47, 1, fortySeven}};
  for (const auto& c : cases) {
    const InputFile source = images("B.DAT", 48);
    // A range of one image puts it at the sheet's origin, so its label can be checked at fixed
    // coordinates.
    SheetOptions options = ranged(c.number, c.number);
    options.scale = c.scale;
    options.numbers = true;
    options.palette = shuffledPalette();
    const IndexedImage sheet = drawSheet(source, imagesOf(source).bytes, options);
    for (std::size_t y = 0; y < c.rows.size() * c.scale; ++y) {
      for (std::size_t x = 0; x < c.rows[0].size() * c.scale; ++x) {
        // Dividing by the scale maps a sheet pixel to its label cell: at scale 3, x = 3 to 5 all
        // fall in column 1.
        const char kind = c.rows[y / c.scale][x / c.scale];
        const int expected = kind == '#'   ? 13
                             : kind == '.' ? 200
                                           : value(c.number, static_cast<int>(x) / c.scale,
                                                   static_cast<int>(y) / c.scale);
        EXPECT_EQ(sheet.pixels[y * static_cast<std::size_t>(sheet.width) + x], expected)
            << c.number << " at scale " << c.scale << ", " << x << "," << y;
      }
    }
  }
}

TEST(Preview, AnArchiveDrawsAsItsUnpackedFile) {
  const InputFile walls = sampleWalls();
  const InputFile archive{"WALLS.BND", packWallsOrBoards(walls, kWalls)};
  const Images unpacked = imagesOf(archive);
  EXPECT_EQ(unpacked.bytes, imagesOf(walls).bytes);
  EXPECT_EQ(unpacked.stop, std::nullopt);
}

// What debundle writes is drawn: zeros for what it reads past the archive's
// end, and the images before the block it stops at.
TEST(Preview, AnArchiveDrawsAsDebundleUnpacksIt) {
  const InputFile boards = sampleBoards();
  Bytes archive = packWallsOrBoards(boards, kBoards);
  Bytes cut = archive;
  // Losing the last 100 bytes must not shorten the result, and just the final image may differ.
  cut.resize(cut.size() - 100);
  const Images truncated = imagesOf({"BOARDS.BND", cut});
  EXPECT_EQ(truncated.stop, std::nullopt);
  ASSERT_EQ(truncated.bytes.size(), boards.bytes.size());
  EXPECT_NE(truncated.bytes, boards.bytes);
  EXPECT_TRUE(std::equal(boards.bytes.begin(), boards.bytes.end() - 4096, truncated.bytes.begin()));
  // Two-byte entries start the archive, so block 2's is at offset 4; blocks 0 and 1 come before it
  // and still give 2 * 4096 bytes.
  encodeInt16(&archive[2 * 2], -1);  // block 2's code stream cannot be made
  const Images stopped = imagesOf({"BOARDS.BND", archive});
  EXPECT_EQ(testing::withoutPlaces(stopped.stop.value_or("")),
            "Illegal function call in module DEBUNDL  at address PPPP:PPPP");
  EXPECT_EQ(stopped.bytes, Bytes(boards.bytes.begin(), boards.bytes.begin() + 2 * 4096));
}

TEST(Preview, Refusals) {
  Bytes broken = wallBoardArchive({}, {});
  broken.resize(120, 0xFF);  // every block's length is -1
  EXPECT_EQ(refusalOf([] {
              imagesOf({"B.DAT", Bytes(4097)});
            }),
            "B.DAT: its 4,097 bytes are not whole 4,096-byte images");
  EXPECT_EQ(refusalOf([] {
              imagesOf({"x/WALLS.DAT", Bytes(1124)});
            }),
            "x/WALLS.DAT: its 1,124 bytes are not a 1,024-byte header and whole 4,096-byte images");
  // Zero is a multiple of 4,096, yet an empty file is refused too.
  EXPECT_EQ(refusalOf([] {
              imagesOf({"B.DAT", {}});
            }),
            "B.DAT: its 0 bytes are not whole 4,096-byte images");
  EXPECT_EQ(refusalOf([] {
              imagesOf({"STORY.BND", Bytes(300)});
            }),
            "STORY.BND: holds no images; preview takes walls and boards");
  // Here nothing is unpacked before the stop, so imagesOf refuses; with two images already
  // unpacked, the test above gets them and the stop message instead.
  EXPECT_EQ(testing::withoutPlaces(refusalOf([&] {
              imagesOf({"BOARDS.BND", broken});
            })),
            "BOARDS.BND: debundle stops before the first image: Illegal function call in module "
            "DEBUNDL  at address PPPP:PPPP");
  const InputFile one = images("B.DAT", 1);
  EXPECT_EQ(refusalOf([&] { drawSheet(one, imagesOf(one).bytes, ranged(1, 2)); }),
            "B.DAT: holds images 0 to 0; there is no 1-2");
  // A range that starts inside but ends outside is refused, not cut short.
  EXPECT_EQ(refusalOf([&] { drawSheet(one, imagesOf(one).bytes, ranged(0, 2)); }),
            "B.DAT: holds images 0 to 0; there is no 0-2");
}

}  // namespace
}  // namespace debundle
