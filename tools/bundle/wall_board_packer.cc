#include "bundle/wall_board_packer.h"

#include <algorithm>
#include <span>

#include "bundle/lzw_encoder.h"
#include "convert/block_decoder.h"
#include "convert/power_table.h"

namespace debundle {

Bytes packWallsOrBoards(const InputFile& dat, const WallBoardVariant& variant) {
  const auto expected = static_cast<std::size_t>(imagesFileSize(variant));
  if (dat.bytes.size() != expected) {
    refuse(dat.name, "is " + withThousands(static_cast<std::int64_t>(dat.bytes.size())) +
                         " bytes long; it must be exactly " +
                         withThousands(static_cast<std::int64_t>(expected)));
  }
  const std::span<const std::uint8_t> all(dat.bytes);
  const auto padding =
      all.subspan(static_cast<std::size_t>(variant.archiveHeader),
                  static_cast<std::size_t>(variant.outputHeader - variant.archiveHeader));
  if (std::any_of(padding.begin(), padding.end(), [](std::uint8_t b) { return b != 0; })) {
    refuse(dat.name, "bytes " + withThousands(variant.archiveHeader) + " to " +
                         withThousands(variant.outputHeader - 1) +
                         " are not all zero, and the archive cannot hold them");
  }
  WallBoardWriter archive(all.first(static_cast<std::size_t>(variant.archiveHeader)));
  const PowerTable powers = buildPowerTable();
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
      refuseUnfitImage(dat.name, j, block.consumed);
    }
    archive.addBlock(block.lastEntry, block.stream);
  }
  return archive.finish();
}

std::string codesHold(std::size_t consumed) {
  return "its codes hold " + withThousands(static_cast<std::int64_t>(consumed)) + " of its " +
         withThousands(kImageSize) + " bytes";
}

void refuseUnfitImage(std::string_view file, int image, std::size_t consumed) {
  refuse(file,
         "image " + std::to_string(image) + " does not fit one block: " + codesHold(consumed));
}

}  // namespace debundle
