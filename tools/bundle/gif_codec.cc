#include "bundle/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "base/failure.h"

namespace debundle {
namespace {

// The bytes giflib reads, and whether it asked for more than they hold.
struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool ranOut = false;
};

int readSource(GifFileType* gif, GifByteType* into, int count) {
  Source& source = *static_cast<Source*>(gif->UserData);
  const std::size_t wanted = static_cast<std::size_t>(std::max(count, 0));
  const std::size_t got = std::min(wanted, source.bytes.size() - source.at);
  std::copy_n(source.bytes.begin() + static_cast<std::ptrdiff_t>(source.at), got, into);
  source.at += got;
  if (got < wanted) source.ranOut = true;
  return static_cast<int>(got);
}

// A write that cannot grow the bytes is a short one, which giflib reports:
// no C++ exception may pass through its frames.
int appendToBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  Bytes& out = *static_cast<Bytes*>(gif->UserData);
  return allocated([&] { out.insert(out.end(), bytes, bytes + std::max(count, 0)); }) ? count : 0;
}

struct CloseDecoder {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
struct CloseEncoder {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};
struct FreeColourMap {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// giflib's words for its error code. Some of its failures set none (a GIF
// that ends before an image's data, for one).
std::string reasonOf(int error) {
  const char* reason = GifErrorString(error);
  return reason != nullptr ? reason : "giflib names no fault";
}

// No image, for giflib's error `error`; said so where the bytes ran out.
GifReading unread(const Source& source, int error) {
  std::string fault = reasonOf(error);
  if (source.ranOut) {
    const bool named = GifErrorString(error) != nullptr;
    fault = "it ends early, after " + withThousands(static_cast<std::int64_t>(source.at)) +
            " bytes" + (named ? " (giflib: " + fault + ")" : "");
  }
  return {std::nullopt, fault};
}

// A colour table as a palette of 256 RGB entries, padded with black.
Bytes paletteOf(std::span<const GifColorType> colours) {
  Bytes palette(kPaletteSize, 0);
  for (std::size_t c = 0; c < std::min(colours.size(), kPaletteEntries); ++c) {
    palette[3 * c] = colours[c].Red;
    palette[3 * c + 1] = colours[c].Green;
    palette[3 * c + 2] = colours[c].Blue;
  }
  return palette;
}

// RGB pixels with 256 colours or fewer, indexed in the order the colours
// first appear; none when there are more.
std::optional<IndexedImage> exactColours(int width, int height, std::span<const std::uint8_t> rgb) {
  std::vector<GifColorType> colours;
  std::map<std::array<std::uint8_t, 3>, std::uint8_t> indices;
  Bytes pixels;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const std::array colour{rgb[i], rgb[i + 1], rgb[i + 2]};
    auto found = indices.find(colour);
    if (found == indices.end()) {
      if (indices.size() == kPaletteEntries) return std::nullopt;
      found = indices.emplace(colour, static_cast<std::uint8_t>(indices.size())).first;
      colours.push_back({colour[0], colour[1], colour[2]});
    }
    pixels.push_back(found->second);
  }
  return IndexedImage{width, height, paletteOf(colours), std::move(pixels)};
}

// The rows of an image in the order its data holds them: interlaced
// images in four passes, every 8th row from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr std::array<std::pair<int, int>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (const auto& [first, step] : kPasses) {
    for (int y = first; y < height; y += step) rows.push_back(y);
  }
  return rows;
}

}  // namespace

GifReading readGif(std::span<const std::uint8_t> bytes) {
  Source source{bytes};
  int error = 0;
  const std::unique_ptr<GifFileType, CloseDecoder> gif(DGifOpen(&source, readSource, &error));
  if (!gif) return unread(source, error);
  const int width = gif->SWidth;
  const int height = gif->SHeight;
  if (width <= 0 || height <= 0) return {std::nullopt, "its logical screen is empty"};
  if (std::int64_t{width} * height > kMaxGifScreenPixels) {
    return {std::nullopt, "its logical screen of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels is larger than " +
                              withThousands(kMaxGifScreenPixels) + " pixels"};
  }
  std::optional<IndexedImage> image;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return unread(source, gif->Error);
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* data = nullptr;
      if (DGifGetExtension(gif.get(), &code, &data) == GIF_ERROR) {
        return unread(source, gif->Error);
      }
      while (data != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &data) == GIF_ERROR) {
          return unread(source, gif->Error);
        }
      }
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return unread(source, gif->Error);
      const GifImageDesc& desc = gif->Image;
      // giflib reads nothing of an image without pixels, and would take
      // its data for the next record.
      if (desc.Width <= 0 || desc.Height <= 0) return {std::nullopt, "an image has no pixels"};
      const bool first = !image;
      if (first) {
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr) return unread(source, D_GIF_ERR_NO_COLOR_MAP);
        image = IndexedImage{width, height,
                             paletteOf({map->Colors, static_cast<std::size_t>(map->ColorCount)}),
                             Bytes(static_cast<std::size_t>(width) * height,
                                   static_cast<std::uint8_t>(gif->SBackGroundColor))};
      }
      Bytes line(static_cast<std::size_t>(desc.Width));
      const int left = desc.Left;
      const int shown = std::clamp(width - left, 0, desc.Width);  // pixels of a row on screen
      for (const int row : rowOrder(desc.Height, desc.Interlace)) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
          return unread(source, gif->Error);
        }
        const int y = desc.Top + row;
        if (!first || y >= height || shown == 0) continue;
        std::copy_n(line.begin(), shown,
                    image->pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + left);
      }
    }
  } while (record != TERMINATE_RECORD_TYPE);
  if (!image) return unread(source, D_GIF_ERR_NO_IMAG_DSCR);
  return {std::move(image), "", source.at};  // giflib reads no further than it needs
}

GifReading readGifFile(const InputFile& file) {
  GifReading reading = readGif(file.bytes);
  if (!reading.image) refuse(file.name, "is not a GIF that giflib reads: " + reading.fault);
  return reading;
}

IndexedImage decodeGif(const InputFile& file) {
  return std::move(*readGifFile(file).image);
}

Bytes encodeGif87a(const IndexedImage& image) {
  const auto failed = [](int error) {
    raiseRefusal("giflib cannot encode the picture: " + reasonOf(error));
  };
  int bits = 1;
  const std::uint8_t highest =
      image.pixels.empty() ? 0 : *std::max_element(image.pixels.begin(), image.pixels.end());
  while ((1 << bits) <= highest) ++bits;
  std::vector<GifColorType> colours(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (std::size_t c = 0; c < colours.size() && 3 * c + 2 < image.palette.size(); ++c) {
    colours[c] = {image.palette[3 * c], image.palette[3 * c + 1], image.palette[3 * c + 2]};
  }
  const std::unique_ptr<ColorMapObject, FreeColourMap> map(
      GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
  if (!map) failed(E_GIF_ERR_NOT_ENOUGH_MEM);

  Bytes gif;
  int error = 0;
  std::unique_ptr<GifFileType, CloseEncoder> encoder(EGifOpen(&gif, appendToBytes, &error));
  if (!encoder) failed(error);
  EGifSetGifVersion(encoder.get(), false);
  Bytes pixels = image.pixels;  // giflib masks the pixels it is given in place
  if (EGifPutScreenDesc(encoder.get(), image.width, image.height, 8, 0, map.get()) == GIF_ERROR ||
      EGifPutImageDesc(encoder.get(), 0, 0, image.width, image.height, false, nullptr) ==
          GIF_ERROR ||
      EGifPutLine(encoder.get(), pixels.data(), static_cast<int>(pixels.size())) == GIF_ERROR) {
    failed(encoder->Error);
  }
  // Closing writes the trailer.
  if (EGifCloseFile(encoder.release(), &error) == GIF_ERROR) failed(error);
  return gif;
}

IndexedImage indexColours(int width, int height, std::span<const std::uint8_t> rgb) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || rgb.size() != 3 * count) {
    raiseRefusal("RGB pixels of " + withThousands(static_cast<std::int64_t>(rgb.size())) +
                 " bytes are no " + std::to_string(width) + " x " + std::to_string(height) +
                 " picture");
  }
  if (auto exact = exactColours(width, height, rgb)) return std::move(*exact);

  // More than 256 colours: the quantiser takes the three channels apart.
  std::array<Bytes, 3> channels{Bytes(count), Bytes(count), Bytes(count)};
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < 3; ++c) channels[c][i] = rgb[3 * i + c];
  }
  Bytes pixels(count);
  std::array<GifColorType, kPaletteEntries> colours{};
  int size = static_cast<int>(kPaletteEntries);
  if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &size,
                        channels[0].data(), channels[1].data(), channels[2].data(), pixels.data(),
                        colours.data()) == GIF_ERROR) {
    raiseRefusal("giflib cannot quantise the picture: " + reasonOf(E_GIF_ERR_NOT_ENOUGH_MEM));
  }
  return {width, height, paletteOf({colours.data(), static_cast<std::size_t>(size)}),
          std::move(pixels)};
}

}  // namespace debundle
