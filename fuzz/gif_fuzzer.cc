// giflib's reading of any bytes, as bundle reads a picture: readGif gives
// an image of its screen's size and the GIF's length within the input, or
// a reason, never both and never neither; an image it gives comes back the
// same through encodeGif87a and readGif.
#include <cstdint>
#include <cstdlib>

#include "bundle/gif_codec.h"

namespace {

// Screens up to this size are written and read again; larger ones (up to
// kMaxGifScreenPixels) would take the sanitized encoder past the fuzzer's
// one-second time-out.
constexpr std::size_t kEncodedPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace debundle;
  const GifReading reading = readGif({data, size});
  if (!reading.image) {
    if (reading.fault.empty()) std::abort();
    return 0;
  }
  const IndexedImage& image = *reading.image;
  if (!reading.fault.empty() || reading.length == 0 || reading.length > size ||
      image.palette.size() != 3 * 256 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    std::abort();
  }
  if (image.pixels.size() > kEncodedPixels) return 0;
  const GifReading again = readGif(encodeGif87a(image));
  if (!again.image || again.image->width != image.width || again.image->height != image.height ||
      again.image->pixels != image.pixels) {
    std::abort();
  }
  return 0;
}
