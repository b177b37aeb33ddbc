// GIF pictures through giflib: the first image of a GIF as palette indices
// on its logical screen, an indexed image written as a GIF87a by giflib's
// own encoder, and RGB pixels turned into palette indices.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bundle/indexed_image.h"

namespace debundle {

// The largest logical screen read, in pixels: 16 MiB of indices. A GIF
// names its screen's size before any pixel, so a few bytes could ask for
// gigabytes.
inline constexpr std::int64_t kMaxGifScreenPixels = 4096 * 4096;

// What giflib makes of a GIF, read to its trailer: the first image placed
// on the logical screen (the rest of the screen in the background colour,
// what lies outside the screen dropped), with the image's own colour table
// or else the global one, padded with black to 256 entries. Without an
// image, `fault` tells why, in giflib's words where giflib refuses.
struct GifReading {
  std::optional<IndexedImage> image;
  std::string fault;
  std::size_t length = 0;  // with an image: its bytes, the trailer included
};

GifReading readGif(std::span<const std::uint8_t> gif);

// readGif of a file, refused where it gives no image: "NAME: is not a GIF
// that giflib reads: WHY".
GifReading readGifFile(const InputFile& file);

// readGifFile's image.
IndexedImage decodeGif(const InputFile& file);

// One image on a screen of its size, no extensions, signature GIF87a. The
// global colour table is the smallest power of two (2 to 256 entries) that
// holds every index the pixels use: the entries above go, and the bytes
// they took are saved for a picture that must fit its place.
Bytes encodeGif87a(const IndexedImage& image);

// RGB pixels (3 bytes each, row by row) as an indexed image: exactly when
// they hold 256 colours or fewer (in the order they first appear), else
// the 256 colours giflib's median-cut quantiser picks.
IndexedImage indexColours(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace debundle
