#include "bundle/palette_file.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "bundle/png_reader.h"

namespace debundle {
namespace {

constexpr int kSixBitTop = 63;
constexpr std::string_view kGifSignatures[] = {"GIF87a", "GIF89a"};

bool startsWith(const Bytes& bytes, std::string_view signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

Bytes rawPalette(const InputFile& file) {
  if (file.bytes.size() != kPaletteSize) {
    refuse(file.name, "is " + withThousands(static_cast<std::int64_t>(file.bytes.size())) +
                          " bytes long; a palette is 768 bytes of RGB");
  }
  Bytes palette = file.bytes;
  if (std::all_of(palette.begin(), palette.end(), [](std::uint8_t v) { return v <= kSixBitTop; })) {
    for (auto& v : palette) v = static_cast<std::uint8_t>((v * 255 + kSixBitTop / 2) / kSixBitTop);
  }
  return palette;
}

// libpng reads from memory and reports its errors here, then jumps back to
// where the reading started; nothing on the way needs unwinding.
struct PngSource {
  const Bytes& file;
  std::size_t at = 0;
  char error[200] = "";
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->file.size() - source->at) png_error(png, "the file ends early");
  std::memcpy(data, source->file.data() + source->at, length);
  source->at += length;
}

void keepError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->error, sizeof source->error, "%s", message);
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The chunks up to the image data, where PLTE stands; false with
// `source.error` set when libpng cannot read them.
bool readPlte(PngSource& source, png_color (&colours)[kPaletteEntries], int& count) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, keepError, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(source.error, sizeof source.error, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, readFromMemory);
  png_read_info(png, info);
  png_colorp plte = nullptr;
  int entries = 0;
  count = 0;
  if (png_get_PLTE(png, info, &plte, &entries) == PNG_INFO_PLTE) {
    count = std::min<int>(entries, kPaletteEntries);
    std::copy_n(plte, count, colours);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

Bytes pngPalette(const InputFile& file) {
  PngSource source{file.bytes};
  png_color colours[kPaletteEntries] = {};
  int count = 0;
  if (!readPlte(source, colours, count)) {
    refuse(file.name, std::string("is not a PNG that libpng reads: ") + source.error);
  }
  if (count == 0) {
    refuse(file.name, "is a PNG without a palette (no PLTE chunk); give an indexed PNG");
  }
  Bytes palette(kPaletteSize, 0);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    palette[3 * i] = colours[i].red;
    palette[3 * i + 1] = colours[i].green;
    palette[3 * i + 2] = colours[i].blue;
  }
  return palette;
}

}  // namespace

Bytes readPalette(const InputFile& file) {
  if (isPng(file.bytes)) return pngPalette(file);
  for (std::string_view gif : kGifSignatures) {
    if (startsWith(file.bytes, gif)) refuse(file.name, "GIF palettes are not read yet");
  }
  return rawPalette(file);
}

Bytes greyPalette() {
  Bytes palette;
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    palette.insert(palette.end(), 3, static_cast<std::uint8_t>(i));
  }
  return palette;
}

}  // namespace debundle
