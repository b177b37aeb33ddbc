#include "bundle/png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace debundle {
namespace {

constexpr std::size_t kSignatureSize = 8;

// What libpng's callbacks share: the file, read from memory, and the reason
// for an error.
struct Reading {
  const Bytes& file;
  std::size_t at = 0;
  char error[200] = "";  // no allocation within libpng's frames
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  if (length > reading->file.size() - reading->at) png_error(png, "the file ends early");
  std::memcpy(data, reading->file.data() + reading->at, length);
  reading->at += length;
}

// libpng reports an error here and then jumps back to the setjmp of the
// step that called it.
void keepError(png_structp png, png_const_charp message) {
  auto* reading = static_cast<Reading*>(png_get_error_ptr(png));
  std::snprintf(reading->error, sizeof reading->error, "%s", message);
  png_longjmp(png, 1);
}

// A warning is about what libpng can read all the same (an odd ancillary
// chunk): the image is taken.
void ignoreWarning(png_structp, png_const_charp) {}

// The read and info structures, destroyed on every way out.
class PngRead {
 public:
  explicit PngRead(Reading& reading)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, keepError, ignoreWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {
    if (!info_) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      raiseRefusal("cannot read a PNG: out of memory");
    }
    png_set_read_fn(png_, &reading, readFromMemory);
  }
  ~PngRead() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// Each step of libpng's that can fail returns false once it has; its
// frame holds nothing that needs destroying, as the jump requires.
bool readInfo(const PngRead& read) {
  if (setjmp(png_jmpbuf(read.png()))) return false;
  png_read_info(read.png(), read.info());
  return true;
}

bool hasTransparentColour(const PngRead& read) {
  return png_get_valid(read.png(), read.info(), PNG_INFO_tRNS) != 0;
}

// Indices one byte each; anything else 8-bit RGB, composited over black.
bool chooseTransforms(const PngRead& read, const PngImage& image) {
  png_structp png = read.png();
  png_infop info = read.info();
  if (setjmp(png_jmpbuf(png))) return false;
  if (image.indexed) {
    png_set_packing(png);
  } else {
    png_set_strip_16(png);
    png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparentColour(read)) png_set_tRNS_to_alpha(png);
    if ((png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (image.composited) {
      png_color_16 black{};
      png_set_background_fixed(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
    }
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool readRows(const PngRead& read, png_bytepp rows) {
  if (setjmp(png_jmpbuf(read.png()))) return false;
  png_read_image(read.png(), rows);
  png_read_end(read.png(), nullptr);
  return true;
}

// "16-bit RGB with alpha", from the header.
std::string coloursOf(const PngRead& read) {
  const int colourType = png_get_color_type(read.png(), read.info());
  std::string colours = std::to_string(png_get_bit_depth(read.png(), read.info())) + "-bit ";
  if (colourType == PNG_COLOR_TYPE_PALETTE) return colours + "indexed";
  colours += (colourType & PNG_COLOR_MASK_COLOR) != 0 ? "RGB" : "grey";
  if ((colourType & PNG_COLOR_MASK_ALPHA) != 0) return colours + " with alpha";
  if (hasTransparentColour(read)) return colours + " with a transparent colour";
  return colours;
}

// The PLTE entries, RGB, none without the chunk.
Bytes plteOf(const PngRead& read) {
  png_colorp plte = nullptr;
  int entries = 0;
  Bytes palette;
  if (png_get_PLTE(read.png(), read.info(), &plte, &entries) == PNG_INFO_PLTE) {
    for (int i = 0; i < entries; ++i) {
      palette.insert(palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
    }
  }
  return palette;
}

std::string pixelsText(png_uint_32 width, png_uint_32 height) {
  return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// The pixels, once `checkSize` has taken the size the header gives (it
// refuses a size it does not take).
PngImage readPixels(const InputFile& file,
                    const std::function<void(png_uint_32, png_uint_32)>& checkSize) {
  Reading reading{file.bytes};
  const PngRead read(reading);
  const auto unreadable = [&] {
    refuse(file.name, "cannot be read as a PNG: " + std::string(reading.error));
  };
  if (!readInfo(read)) unreadable();
  const auto width = png_get_image_width(read.png(), read.info());
  const auto height = png_get_image_height(read.png(), read.info());
  checkSize(width, height);
  const int colourType = png_get_color_type(read.png(), read.info());
  PngImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  image.composited =
      !image.indexed && ((colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparentColour(read));
  image.colours = coloursOf(read);
  if (image.indexed) image.palette = plteOf(read);
  if (!chooseTransforms(read, image)) unreadable();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (image.indexed ? 1 : 3);
  if (png_get_rowbytes(read.png(), read.info()) != rowBytes) {
    refuse(file.name, "cannot be read as a PNG: its rows do not convert to " +
                          std::string(image.indexed ? "indices" : "RGB"));
  }
  image.pixels.resize(rowBytes * height);
  std::vector<png_bytep> rows;
  for (png_uint_32 y = 0; y < height; ++y) rows.push_back(&image.pixels[rowBytes * y]);
  if (!readRows(read, rows.data())) unreadable();
  return image;
}

}  // namespace

bool isPng(const Bytes& bytes) {
  return bytes.size() >= kSignatureSize && png_sig_cmp(bytes.data(), 0, kSignatureSize) == 0;
}

PngImage readPng(const InputFile& file, int width, int height) {
  return readPixels(file, [&](png_uint_32 fileWidth, png_uint_32 fileHeight) {
    if (fileWidth != static_cast<png_uint_32>(width) ||
        fileHeight != static_cast<png_uint_32>(height)) {
      refuse(file.name, pixelsText(fileWidth, fileHeight) + "; an image is " +
                            std::to_string(width) + " x " + std::to_string(height));
    }
  });
}

PngImage readPngUpTo(const InputFile& file, std::int64_t maxPixels) {
  return readPixels(file, [&](png_uint_32 width, png_uint_32 height) {
    if (static_cast<std::int64_t>(width) * height > maxPixels) {
      refuse(file.name, pixelsText(width, height) + "; at most " + withThousands(maxPixels) +
                            " pixels are read");
    }
  });
}

Bytes readPngPalette(const InputFile& file) {
  Reading reading{file.bytes};
  const PngRead read(reading);
  if (!readInfo(read)) refuse(file.name, "cannot be read as a PNG: " + std::string(reading.error));
  return plteOf(read);
}

}  // namespace debundle
