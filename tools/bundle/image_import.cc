#include "bundle/image_import.h"

#include "bundle/png_reader.h"

namespace debundle {
namespace {

constexpr int kSide = 64;

}  // namespace

ImageImport::ImageImport(const ImageConversion& conversion, std::ostream& notes)
    : matcher_(conversion.palette), dither_(conversion.dither), notes_(notes) {}

InputFile ImageImport::operator()(InputFile file) {
  if (!isPng(file.bytes)) return file;
  PngImage image = readPng(file, kSide, kSide);
  if (image.indexed) {
    file.bytes = std::move(image.pixels);
    return file;
  }
  file.bytes = matcher_.match(image.pixels, kSide, dither_);
  notes_ << "bundle: " << file.name << ": " << image.colours
         << (image.composited ? ", composited over black and" : ",") << " matched to the palette"
         << (dither_ ? " with dithering" : "") << '\n';
  return file;
}

}  // namespace debundle
