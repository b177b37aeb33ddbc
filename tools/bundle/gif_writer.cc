#include "bundle/gif_writer.h"

namespace debundle {
namespace {

// The image data is GIF's LZW with 8-bit roots and 9-bit codes, written
// without compression: every pixel is its own root code, and a clear code
// before every kRun pixels resets the dictionary before a reader would
// widen its codes to 10 bits. Readers need nothing more, and no dictionary
// is kept here.
constexpr int kRootBits = 8;
constexpr int kCodeBits = 9;
constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kRun = 250;
constexpr std::size_t kSubBlock = 255;

class CodeWriter {
 public:
  void put(int code) {
    bits_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += kCodeBits;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }

  Bytes finish() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
    return bytes_;
  }

 private:
  Bytes bytes_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

void appendWord(Bytes& bytes, int value) {
  appendInt16(bytes, static_cast<std::int16_t>(value));
}

}  // namespace

Bytes writeGif(const GifPicture& picture) {
  constexpr std::string_view kSignature = "GIF87a";
  Bytes gif(kSignature.begin(), kSignature.end());
  appendWord(gif, picture.width);  // the logical screen
  appendWord(gif, picture.height);
  gif.push_back(0xF7);  // a global palette of 2^(7 + 1) colours of 8 bits
  gif.push_back(0);     // background colour
  gif.push_back(0);     // no aspect ratio
  gif.insert(gif.end(), picture.palette.begin(), picture.palette.end());
  gif.push_back(0x2C);  // the image, at 0, 0, the screen's size, no own palette
  appendWord(gif, 0);
  appendWord(gif, 0);
  appendWord(gif, picture.width);
  appendWord(gif, picture.height);
  gif.push_back(0);
  gif.push_back(kRootBits);

  CodeWriter codes;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    if (i % kRun == 0) codes.put(kClear);
    codes.put(picture.pixels[i]);
  }
  codes.put(kEnd);
  const Bytes data = codes.finish();
  for (std::size_t at = 0; at < data.size(); at += kSubBlock) {
    const std::size_t size = std::min(kSubBlock, data.size() - at);
    gif.push_back(static_cast<std::uint8_t>(size));
    gif.insert(gif.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  gif.push_back(0);     // the end of the image data
  gif.push_back(0x3B);  // the trailer
  return gif;
}

}  // namespace debundle
