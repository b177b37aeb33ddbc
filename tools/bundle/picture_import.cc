/*
 * Re-encodes a PNG as a GIF in memory, by way of an IndexedImage, and passes other files through
 * without a note.
 */
#include "bundle/picture_import.h"

#include "bundle/gif_codec.h"
#include "bundle/palette_file.h"
#include "bundle/png_reader.h"

namespace debundle {

InputFile pictureFromPng(InputFile file, std::ostream& notes) {
  if (!isPng(file.bytes)) return file;
  PngImage png = readPngUpTo(file, kMaxGifScreenPixels);
  // A GIF keeps each side in 16 bits.
  constexpr int kGifSide = 65535;
  // The limit on total pixels does not bound a side: 70,000 x 1 is only 70,000 pixels.
  if (png.width > kGifSide || png.height > kGifSide) {
    refuse(file.name, "is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                          " pixels; a GIF is at most 65,535 pixels wide and high");
  }
  IndexedImage image;
  if (png.indexed) {
    png.palette.resize(kPaletteSize, 0);
    // Palette and pixels are moved out of `png`; the note below needs only its size and `colours`.
    image = {png.width, png.height, std::move(png.palette), std::move(png.pixels)};
  } else {
    image = indexColours(png.width, png.height, png.pixels);
  }
  // Later refusals quote this name, so they show that the byte count is the encoded GIF's.
  InputFile gif{file.name + " encoded as a GIF", encodeGif87a(image)};
  notes << "bundle: " << file.name << ": " << png.colours << ", " << png.width << " x "
        << png.height << ", encoded as a GIF of "
        << withThousands(static_cast<std::int64_t>(gif.bytes.size())) << " bytes\n";
  return gif;
}

}  // namespace debundle
