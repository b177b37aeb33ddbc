// libpng's reading of any bytes, as bundle reads an image, a picture or a
// palette: each gives its pixels or palette in the shape it promises, or a
// refusal, and nothing else escapes.
#include <cstdint>
#include <cstdlib>

#include "bundle/png_reader.h"

namespace {

// Larger images would take the sanitized reader past the fuzzer's
// one-second time-out.
constexpr std::int64_t kMostPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace debundle;
  const InputFile file{"F.PNG", Bytes(data, data + size)};
  try {
    const PngImage image = readPngUpTo(file, kMostPixels);
    const std::size_t perPixel = image.indexed ? 1 : 3;
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * perPixel ||
        (!image.indexed && !image.palette.empty())) {
      std::abort();
    }
  } catch (const BundleError&) {
  }
  try {
    if (readPngPalette(file).size() % 3 != 0) std::abort();
  } catch (const BundleError&) {
  }
  return 0;
}
