/*
 * Checks pictureFromPng, which turns a PNG into a GIF and writes a line about it to a stream, and
 * hands other files through untouched. pictureOf runs the conversion, decodes the result with
 * readGif and returns the image, passing the note out through its reference parameter. The tests
 * then compare indices, palette or drawn colours with the source, and check the refusals of a cut
 * PNG and of one too wide for a GIF.
 */
#include "bundle/picture_import.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bundle/gif_codec.h"
#include "bundle/png_writer.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/palette_images.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// What giflib reads back from the picture made of `png`.
IndexedImage pictureOf(const Bytes& png, std::string& notes) {
  std::ostringstream out;
  const InputFile gif = pictureFromPng({"P.PNG", png}, out);
  notes = out.str();
  EXPECT_EQ(gif.name, "P.PNG encoded as a GIF");
  const GifReading reading = readGif(gif.bytes);
  EXPECT_TRUE(reading.image) << reading.fault;
  // The decoder must consume the whole file, so no bytes may trail the GIF.
  EXPECT_EQ(reading.length, gif.bytes.size());
  // A failed reading has already been recorded; the empty image lets this helper return without an
  // exception.
  return reading.image.value_or(IndexedImage{});
}

TEST(PictureImport, AnIndexedPngKeepsItsIndicesAndPalette) {
  // Indices 0 to 9 only: giflib's table is the 16 entries that hold them.
  IndexedImage image{10, 3, distinctColours(1), Bytes(30)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>(i % 10);
  }
  std::string notes;
  const IndexedImage back = pictureOf(encodeIndexedPng(image), notes);
  EXPECT_EQ(back.width, 10);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_EQ(Bytes(back.palette.begin(), back.palette.begin() + 48),
            Bytes(image.palette.begin(), image.palette.begin() + 48));
  EXPECT_EQ(notes, "bundle: P.PNG: 8-bit indexed, 10 x 3, encoded as a GIF of " +
                       withThousands(std::ssize(encodeGif87a(image))) + " bytes\n");
}

// An RGB PNG of 256 colours or fewer keeps every pixel's colour exactly.
TEST(PictureImport, AnRgbPngOfFewColoursKeepsThemExactly) {
  const Bytes palette = distinctColours(2);
  Bytes indices(64 * 64);
  // 5 is odd, so multiplying modulo 256 reaches all 256 indices in any 256 successive pixels.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 5);
  std::string notes;
  const IndexedImage back = pictureOf(rgbPng(indices, palette), notes);
  // Conversion from RGB may number the colours differently, so the drawn colours are compared and
  // not the indices.
  EXPECT_EQ(drawnIn(back.pixels, back.palette), drawnIn(indices, palette));
  EXPECT_TRUE(notes.starts_with("bundle: P.PNG: 8-bit RGB, 64 x 64, encoded as a GIF of "));
}

TEST(PictureImport, OtherFilesPassAsTheyAre) {
  std::ostringstream notes;
  const InputFile gif{"1.GIF", textBytes("GIF87a...")};
  const InputFile passed = pictureFromPng(gif, notes);
  EXPECT_EQ(passed.name, gif.name);
  EXPECT_EQ(passed.bytes, gif.bytes);
  EXPECT_EQ(notes.str(), "");
  const Bytes png = rgbPng(Bytes(4096), distinctColours(3));
  EXPECT_EQ(refusalOf([&] {
              pictureFromPng({"CUT.PNG", Bytes(png.begin(), png.begin() + 40)}, notes);
            }),
            "CUT.PNG: cannot be read as a PNG: the file ends early");
  // As wide as a GIF cannot say, though small enough to read.
  const Bytes wide = rgbPngFile(70000, 1, Bytes(70000 * 3, 9));
  EXPECT_EQ(refusalOf([&] {
              pictureFromPng({"WIDE.PNG", wide}, notes);
            }),
            "WIDE.PNG: is 70000 x 1 pixels; a GIF is at most 65,535 pixels wide and high");
}

}  // namespace
}  // namespace debundle
