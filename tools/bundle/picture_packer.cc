#include "bundle/picture_packer.h"

#include "bundle/gif_codec.h"
#include "convert/picture_extractor.h"

namespace debundle {
namespace {

// `gif` padded to picture `index`'s size; refused as "NAME: WHAT 9,000
// bytes, 742 bytes more than picture 2 holds (8,258)".
Bytes padded(std::string_view name, std::string_view what, Bytes gif, std::size_t index) {
  const auto size = static_cast<std::int64_t>(pictureSize(kPictures.at(index)));
  const auto length = static_cast<std::int64_t>(gif.size());
  if (length > size) {
    refuse(name, std::string(what) + withThousands(length) + " bytes, " +
                     withThousands(length - size) + (length - size == 1 ? " byte" : " bytes") +
                     " more than picture " + std::to_string(index + 1) + " holds (" +
                     withThousands(size) + ")");
  }
  gif.resize(static_cast<std::size_t>(size), 0);
  return gif;
}

}  // namespace

Bytes paddedPicture(const InputFile& gif, std::size_t index) {
  const GifReading reading = readGifFile(gif);
  const auto place = static_cast<std::size_t>(pictureSize(kPictures.at(index)));
  if (gif.bytes.size() <= place || reading.length == gif.bytes.size()) {
    return padded(gif.name, "is ", gif.bytes, index);
  }
  // What follows the trailer (the zeros a picture unpacks with, say) no GIF
  // reader reads.
  return padded(
      gif.name, "holds a GIF of ",
      Bytes(gif.bytes.begin(), gif.bytes.begin() + static_cast<std::ptrdiff_t>(reading.length)),
      index);
}

Bytes packPictures(std::span<const InputFile> pictures) {
  if (pictures.size() != kPictures.size()) {
    raiseRefusal("tanvo takes exactly three pictures, 1.GIF, 2.GIF and 3.GIF");
  }
  Bytes archive;
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    const Bytes padded = paddedPicture(pictures[i], i);
    archive.insert(archive.end(), padded.begin(), padded.end());
  }
  return archive;
}

}  // namespace debundle
