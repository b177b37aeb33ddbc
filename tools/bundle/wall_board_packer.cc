/*
 * Builds a wall or board archive from a header and a fixed number of images, given as one file or
 * as parts. Both ways check sizes first, then hand one run of bytes to the same routine, with a
 * function that names the file to blame. Each image is encoded, decoded again and compared before
 * its block is added.
 */
#include "bundle/wall_board_packer.h"

#include <algorithm>
#include <functional>
#include <span>

#include "bundle/lzw_encoder.h"
#include "convert/block_decoder.h"
#include "convert/power_table.h"

namespace debundle {
namespace {

// The file that image j of a .DAT file came from, and for j = -1 the one
// its header came from.
using FileOfImage = std::function<const std::string&(int)>;

// `all` must hold the whole header and every image, because `subspan` does not check its bounds;
// both callers make sure of it.
Bytes packChecked(std::span<const std::uint8_t> all, const WallBoardVariant& variant,
                  const FileOfImage& fileOf) {
  // The header bytes that the archive has no room for. Without a header this range is empty, so
  // the file for -1 is not asked for.
  const auto padding =
      all.subspan(static_cast<std::size_t>(variant.archiveHeader),
                  static_cast<std::size_t>(variant.outputHeader - variant.archiveHeader));
  if (std::any_of(padding.begin(), padding.end(), [](std::uint8_t b) { return b != 0; })) {
    refuse(fileOf(-1), "bytes " + withThousands(variant.archiveHeader) + " to " +
                           withThousands(variant.outputHeader - 1) +
                           " are not all zero, and the archive cannot hold them");
  }
  WallBoardWriter archive(all.first(static_cast<std::size_t>(variant.archiveHeader)));
  const PowerTable powers = buildPowerTable();
  // One decoder serves all images in archive order, because its buffer carries over from block to
  // block; a new one for each would lose those leftovers.
  BlockDecoder decoder(powers);
  decoder.startConversion();
  for (int j = 0; j < variant.blockCount; ++j) {
    const auto image =
        all.subspan(static_cast<std::size_t>(variant.outputHeader + j * kImageSize), kImageSize);
    const EncodedBlock block = encodeBlock(image);
    // A block whose codes hold less than the whole image still unpacks to
    // it when the rest equals what the previous block left in the buffer.
    const ByteBuffer& decoded =
        decoder.decodeBlock(block.lastEntry, ByteBuffer::ofBytes(block.stream));
    if (!std::equal(image.begin(), image.end(), decoded.bytes().begin())) {
      refuseUnfitImage(fileOf(j), j, block.consumed);
    }
    archive.addBlock(block.lastEntry, block.stream);
  }
  return archive.finish();
}

// Refuses a file whose size is not the one its part of a .DAT file has.
void requireSize(const InputFile& file, std::int64_t size, std::string_view what) {
  if (std::ssize(file.bytes) != size) {
    refuse(file.name, "is " + withThousands(std::ssize(file.bytes)) + " bytes long; " +
                          std::string(what) + withThousands(size));
  }
}

}  // namespace

Bytes packWallsOrBoards(const InputFile& dat, const WallBoardVariant& variant) {
  requireSize(dat, imagesFileSize(variant), "it must be exactly ");
  // The spelled-out return type matters: without it the lambda would return a copy, and the
  // reference passed on would dangle.
  return packChecked(dat.bytes, variant, [&](int) -> const std::string& { return dat.name; });
}

Bytes packImages(std::span<const InputFile> parts, const WallBoardVariant& variant) {
  // Both the number of parts before the images and the index of the first image.
  const std::size_t first = variant.outputHeader > 0 ? 1 : 0;
  if (parts.size() != first + static_cast<std::size_t>(variant.blockCount)) {
    raiseRefusal(std::string(variant.archiveName) + " takes " + (first ? "a header and " : "") +
                 std::to_string(variant.blockCount) + " images, not " +
                 std::to_string(parts.size()) + " files");
  }
  Bytes dat;
  if (first) {
    requireSize(parts[0], variant.outputHeader, "the header is exactly ");
    dat = parts[0].bytes;
  }
  for (const InputFile& image : parts.subspan(first)) {
    // Checked one by one, since a short image and a long one could add up to the right total and
    // shift those between them.
    requireSize(image, kImageSize, "an image is exactly ");
    dat.insert(dat.end(), image.bytes.begin(), image.bytes.end());
  }
  return packChecked(dat, variant, [&](int j) -> const std::string& {
    // With a header, -1 gives part 0 and image 0 gives part 1; the sum is made in `int` so that -1
    // works.
    return parts[static_cast<std::size_t>(static_cast<int>(first) + j)].name;
  });
}

std::string codesHold(std::size_t consumed) {
  return "its codes hold " + withThousands(static_cast<std::int64_t>(consumed)) + " of its " +
         withThousands(kImageSize) + " bytes";
}

void refuseUnfitImage(std::string_view file, int image, std::size_t consumed) {
  // Images count from 0, so "image 7" is the eighth.
  refuse(file, "image " + std::to_string(image) +
                   " does not fit one block: " + codesHold(consumed) +
                   "; an image compresses when it has fewer distinct runs: longer runs of "
                   "one colour, rows that repeat");
}

}  // namespace debundle
