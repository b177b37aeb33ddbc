#include "bundle/png_writer.h"

#include <png.h>

#include <array>

#include "base/failure.h"

namespace debundle {
namespace {

// An allocation that fails is reported to libpng as its own error: no C++
// exception may pass through its frames.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  if (!allocated([&] { bytes->insert(bytes->end(), data, data + length); })) {
    png_error(png, "out of memory");
  }
}

void noFlush(png_structp) {}

// The write and info structures, destroyed on every way out.
class PngWrite {
 public:
  PngWrite()
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {
    if (!info_) {
      png_destroy_write_struct(&png_, nullptr);
      raiseRefusal("cannot make a PNG: out of memory");
    }
  }
  ~PngWrite() { png_destroy_write_struct(&png_, &info_); }
  PngWrite(const PngWrite&) = delete;
  PngWrite& operator=(const PngWrite&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// libpng reports an error by a long jump back to the setjmp here, so this
// frame holds nothing that needs destroying; false once it has.
bool writeImage(const PngWrite& write, const IndexedImage& image, const png_color* colours,
                Bytes* file) {
  png_structp png = write.png();
  png_infop info = write.info();
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, file, appendToBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, static_cast<int>(kPaletteEntries));
  png_write_info(png, info);
  const auto width = static_cast<std::size_t>(image.width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    png_write_row(png, &image.pixels[y * width]);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Bytes encodeIndexedPng(const IndexedImage& image) {
  std::array<png_color, kPaletteEntries> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
  }
  Bytes file;
  const PngWrite write;
  if (!writeImage(write, image, colours.data(), &file)) raiseRefusal("cannot make a PNG");
  return file;
}

}  // namespace debundle
