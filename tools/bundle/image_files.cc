/*
 * Turns a folder of numbered PNG files into the ordered inputs of a walls or boards archive.
 * readImageFolder first checks the name of each .png listed, so a stray one is refused before any
 * content is read. It then takes the header, where the variant has one, and the images by rising
 * number, passing each through the decoder before reading the next.
 */
#include "bundle/image_files.h"

#include <algorithm>

#include "bundle/bundle_files.h"
#include "bundle/game_folder.h"

namespace debundle {
namespace {

// "000.png to 447.png".
std::string imageRange(const WallBoardVariant& variant) {
  return imageFileName(0) + " to " + imageFileName(variant.blockCount - 1);
}

// Whether `name` is NNN.png (any case) of an image the variant has.
bool namesAnImage(std::string_view name, const WallBoardVariant& variant) {
  // The name must end in the extension, as the listing's names do; with a shorter one the unsigned
  // subtraction would wrap.
  const std::string_view digits = name.substr(0, name.size() - kPngExtension.size());
  if (digits.size() != 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // Three digits are certain here, so stoi can neither throw nor overflow.
  return std::stoi(std::string(digits)) < variant.blockCount;
}

}  // namespace

std::string numberedFileName(int number, std::string_view extension) {
  std::string digits = std::to_string(number);
  // 7 gets 3 - 1 = 2 zeros; the min keeps the subtraction from wrapping once a number has more
  // than three digits.
  digits.insert(0, 3 - std::min<std::size_t>(3, digits.size()), '0');
  return digits + std::string(extension);
}

std::string imageFileName(int image) {
  return numberedFileName(image, ".png");
}

std::vector<InputFile> readImageFolder(const Path& folder, const WallBoardVariant& variant,
                                       const ImageDecoder& decode) {
  requireFolder(folder);
  const FolderListing listing(folder);
  for (const std::string& name : listing.withExtension(kPngExtension)) {
    if (!namesAnImage(name, variant)) {
      refuse((folder / name).string(),
             "is not named after an image: " + std::string(variant.archiveName) + " holds " +
                 imageRange(variant));
    }
  }
  const auto found = [&](std::string_view name, std::string_view what) {
    const auto there = listing.find(name);
    if (!there) refuse((folder / std::string(name)).string(), "no such file; " + std::string(what));
    return (folder / *there).string();
  };
  std::vector<InputFile> files;
  if (variant.outputHeader > 0) {
    const std::string header = found(
        kImagesHeaderName, std::string(variant.archiveName) + " is packed with the header of " +
                               std::string(variant.outputName) + ", as bundle export writes it");
    files.push_back(
        readInput(header, {static_cast<std::uint64_t>(variant.outputHeader),
                           "the header is exactly " + withThousands(variant.outputHeader)}));
  }
  const std::string all = std::string(variant.archiveName) + " takes all " +
                          std::to_string(variant.blockCount) + " images, " + imageRange(variant);
  for (int j = 0; j < variant.blockCount; ++j) {
    files.push_back(decode(readInput(found(imageFileName(j), all), imageFileLimit())));
  }
  return files;
}

}  // namespace debundle
