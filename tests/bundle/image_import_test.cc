// Files given for wall and board images: a PNG decoded and, where it is not
// indexed, matched to the palette and said so; any other file as it is;
// and a folder of them as bundle export writes it, each refusal naming the
// file.
#include "bundle/image_import.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <sstream>

#include "bundle/image_files.h"
#include "bundle/png_writer.h"
#include "support/archive_bytes.h"
#include "support/png_files.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// Grey i at pixel i mod 256, in the colour type asked (alpha opaque).
Bytes greyRampPng(int colourType) {
  const int channels = colourType == PNG_COLOR_TYPE_GRAY  ? 1
                       : colourType == PNG_COLOR_TYPE_RGB ? 3
                                                          : 4;
  PngLayout layout{.colourType = colourType, .bitDepth = 8};
  for (int p = 0; p < 4096; ++p) {
    for (int c = 0; c < channels; ++c) layout.samples.push_back(c == 3 ? 255 : p % 256);
  }
  return pngFile(layout);
}

Bytes greyRamp() {
  Bytes image(4096);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i % 256);
  return image;
}

TEST(ImageImport, DecodesPngsAndSaysWhatItConverted) {
  // Indices that are not their palette's grey: kept all the same.
  IndexedImage indexed{64, 64, Bytes(768, 40), greyRamp()};
  std::reverse(indexed.pixels.begin(), indexed.pixels.end());
  const struct {
    Bytes file;
    bool dither;
    Bytes image;
    std::string notes;
  } cases[] = {
      {encodeIndexedPng(indexed), false, indexed.pixels, ""},
      {greyRampPng(PNG_COLOR_TYPE_GRAY), false, greyRamp(),
       "bundle: T.PNG: 8-bit grey, matched to the palette\n"},
      {greyRampPng(PNG_COLOR_TYPE_RGB), true, greyRamp(),
       "bundle: T.PNG: 8-bit RGB, matched to the palette with dithering\n"},
      {greyRampPng(PNG_COLOR_TYPE_RGB_ALPHA), false, greyRamp(),
       "bundle: T.PNG: 8-bit RGB with alpha, composited over black and matched to the "
       "palette\n"},
      // Anything else is left for the packer to take as raw indices.
      {textBytes("raw"), false, textBytes("raw"), ""},
  };
  for (const auto& c : cases) {
    std::ostringstream notes;
    ImageImport import({greyPalette(), c.dither}, notes);
    const InputFile image = import({"T.PNG", c.file});
    EXPECT_EQ(image.name, "T.PNG");
    EXPECT_EQ(image.bytes, c.image) << c.notes;
    EXPECT_EQ(notes.str(), c.notes);
  }
}

// Each image file as it is, for the folder's own checks.
InputFile asItIs(InputFile file) {
  return file;
}

TEST(ImageFolder, ReadsTheHeaderAndEveryImageInOrder) {
  TempDir folder;
  folder.write("header.bin", Bytes(1024, 0));
  for (int j = 0; j < 60; ++j) {
    folder.write(j == 7 ? "007.PNG" : imageFileName(j), Bytes(4096, static_cast<std::uint8_t>(j)));
  }
  folder.write("notes.txt", textBytes("left alone"));
  const std::vector<InputFile> boards = readImageFolder(folder.path(), kBoards, asItIs);
  ASSERT_EQ(boards.size(), 60u);
  for (int j = 0; j < 60; ++j)
    EXPECT_EQ(boards[j].bytes, Bytes(4096, static_cast<std::uint8_t>(j)));
  EXPECT_EQ(boards[7].name, (folder / "007.PNG").string());
}

TEST(ImageFolder, Refusals) {
  const struct {
    std::vector<std::string> names;  // each written as a 4,096-byte file
    const WallBoardVariant& variant;
    std::string message;
  } cases[] = {
      {{"000.png"},
       kWalls,
       "T/header.bin: no such file; WALLS.BND is packed with the header of WALLS.DAT, as bundle "
       "export writes it"},
      {{"000.png", "001.png"},
       kBoards,
       "T/002.png: no such file; BOARDS.BND takes all 60 images, 000.png to 059.png"},
      {{"000.png", "12.png"},
       kBoards,
       "T/12.png: is not named after an image: BOARDS.BND holds 000.png to 059.png"},
      {{"060.png"},
       kBoards,
       "T/060.png: is not named after an image: BOARDS.BND holds 000.png to 059.png"},
      {{"header.bin"}, kWalls, "T/header.bin: is 4,096 bytes long; the header is exactly 1,024"},
  };
  for (const auto& c : cases) {
    TempDir folder;
    for (const std::string& name : c.names) folder.write(name, Bytes(4096));
    std::string message = refusalOf([&] { readImageFolder(folder.path(), c.variant, asItIs); });
    // The folder shown as T, with Windows' separators as "/".
    ASSERT_TRUE(message.starts_with(folder.path().string())) << message;
    message.replace(0, folder.path().string().size(), "T");
    std::replace(message.begin(), message.end(), '\\', '/');
    EXPECT_EQ(message, c.message);
  }
}

}  // namespace
}  // namespace debundle
