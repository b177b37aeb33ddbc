/*
 * Writes a picture as a GIF, decodes it again with the LZW reader spelled out here, and compares
 * signature, size, palette and pixels. The reader walks the bytes in file order: screen, global
 * colour table, one image without a table of its own, data blocks, trailer. The codes must open
 * with a clear code, because that is what fills the dictionary.
 */
#include "bundle/gif_writer.h"

#include <gtest/gtest.h>

namespace debundle {
namespace {

// The pixels of a GIF's first image, read as any GIF reader reads them:
// LZW codes that start one bit wider than the root size, a clear code and
// an end code, a code wider each time the dictionary fills its width.
struct Decoded {
  int width;
  int height;
  Bytes palette;
  Bytes pixels;
};

Decoded readGif(const Bytes& gif) {
  Decoded result{decodeInt16(&gif[6]), decodeInt16(&gif[8]), {}, {}};
  // The low three bits, n, stand for 2^(n+1) colours of 3 bytes: n = 7 gives 3 << 8 = 768.
  const std::size_t paletteSize = 3u << ((gif[10] & 7) + 1);
  result.palette.assign(gif.begin() + 13,
                        gif.begin() + 13 + static_cast<std::ptrdiff_t>(paletteSize));
  std::size_t at = 13 + paletteSize;
  EXPECT_EQ(gif[at], 0x2C);
  const int rootBits = gif[at + 10];
  Bytes data;
  for (at += 11; gif[at] != 0; at += gif[at] + 1u) {
    data.insert(data.end(), gif.begin() + static_cast<std::ptrdiff_t>(at + 1),
                gif.begin() + static_cast<std::ptrdiff_t>(at + 1 + gif[at]));
  }
  EXPECT_EQ(gif[at + 1], 0x3B);  // the trailer
  const int clear = 1 << rootBits;
  std::vector<Bytes> table;
  int width = rootBits + 1;
  Bytes previous;
  for (std::size_t bit = 0; bit + static_cast<std::size_t>(width) <= 8 * data.size();) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    if (code == clear) {
      table.clear();
      // The clear and end codes get placeholder entries, so that the next string lands at its own
      // code: 258 for 8-bit roots.
      for (int c = 0; c < clear + 2; ++c) table.push_back(Bytes{static_cast<std::uint8_t>(c)});
      width = rootBits + 1;
      previous.clear();
      continue;
    }
    if (code == clear + 1) break;
    // A code one past the table names the string still being built: the previous one plus its own
    // first byte.
    Bytes entry =
        code < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(code)] : previous;
    if (code >= static_cast<int>(table.size())) entry.push_back(previous[0]);
    if (!previous.empty()) {
      previous.push_back(entry[0]);
      table.push_back(previous);
      if (table.size() == (1u << width) && width < 12) ++width;
    }
    result.pixels.insert(result.pixels.end(), entry.begin(), entry.end());
    previous = entry;
  }
  return result;
}

TEST(GifWriter, ReadersGetThePixelsBack) {
  GifPicture picture{300, 7, {}, {}};
  for (std::size_t i = 0; i < picture.palette.size(); ++i)
    picture.palette[i] = static_cast<std::uint8_t>(i * 7);
  // As 31 is odd, 256 pixels in a row use all 256 indices, and the repeats give LZW longer strings
  // to find.
  for (int i = 0; i < 300 * 7; ++i)
    picture.pixels.push_back(static_cast<std::uint8_t>(i * 31 % 256));
  const Bytes gif = writeGif(picture);
  EXPECT_EQ(Bytes(gif.begin(), gif.begin() + 6), (Bytes{'G', 'I', 'F', '8', '7', 'a'}));
  const Decoded decoded = readGif(gif);
  EXPECT_EQ(decoded.width, 300);
  EXPECT_EQ(decoded.height, 7);
  EXPECT_EQ(decoded.palette, Bytes(picture.palette.begin(), picture.palette.end()));
  EXPECT_EQ(decoded.pixels, picture.pixels);
}

}  // namespace
}  // namespace debundle
