#include "bundle/picture_packer.h"

#include "convert/picture_extractor.h"

namespace debundle {

Bytes packPictures(std::span<const InputFile> pictures) {
  if (pictures.size() != kPictures.size()) {
    raiseRefusal("tanvo takes exactly three pictures, 1.GIF, 2.GIF and 3.GIF");
  }
  Bytes archive;
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    const InputFile& picture = pictures[i];
    const auto size = static_cast<std::size_t>(pictureSize(kPictures[i]));
    const std::string_view signature(
        reinterpret_cast<const char*>(picture.bytes.data()),
        std::min<std::size_t>(picture.bytes.size(), kPictureSignature.size()));
    // Either GIF version: debundle writes the signature back as GIF87a.
    if (signature != kPictureSignature && signature != "GIF89a")
      refuse(picture.name, "is not a GIF picture");
    if (picture.bytes.size() > size) {
      refuse(picture.name, "is " + withThousands(static_cast<std::int64_t>(picture.bytes.size())) +
                               " bytes long; picture " + std::to_string(i + 1) + " holds at most " +
                               withThousands(static_cast<std::int64_t>(size)));
    }
    archive.insert(archive.end(), picture.bytes.begin(), picture.bytes.end());
    archive.resize(archive.size() + size - picture.bytes.size(), 0);
  }
  return archive;
}

}  // namespace debundle
