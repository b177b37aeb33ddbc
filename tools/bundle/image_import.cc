/*
 * Replaces the bytes of a PNG with palette indices and keeps the file's name, so later messages
 * still name the source. Indexed pixels are moved over unmatched and without a note; other pixels
 * go through the one matcher that all calls share.
 */
#include "bundle/image_import.h"

#include "bundle/png_reader.h"
#include "convert/wall_board_format.h"

namespace debundle {

ImageImport::ImageImport(const ImageConversion& conversion, std::ostream& notes)
    : matcher_(conversion.palette), dither_(conversion.dither), notes_(notes) {}

InputFile ImageImport::operator()(InputFile file) {
  if (!isPng(file.bytes)) return file;
  PngImage image = readPng(file, kImageSide, kImageSide);
  if (image.indexed) {
    file.bytes = std::move(image.pixels);
    return file;
  }
  file.bytes = matcher_.match(image.pixels, kImageSide, dither_);
  notes_ << "bundle: " << file.name << ": " << image.colours
         << (image.composited ? ", composited over black and" : ",") << " matched to the palette"
         << (dither_ ? " with dithering" : "") << '\n';
  return file;
}

}  // namespace debundle
