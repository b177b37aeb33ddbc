// The wall and board archives and the files they unpack to, shared by the
// converter that reads them and everything that writes them (the packer,
// the tests' and fuzzers' archives, the I/O floor).
//
//   WALLS.BND                              BOARDS.BND
//     0     448 bytes  header                0    120 bytes  length table
//     448   896 bytes  length table          120  the 60 blocks
//     1344  the 448 blocks
//
// Length-table entry j (Int16) counts the code-stream bytes of block j.
// Block j is its last-entry number W (Int16) and then its code stream, so
// block j + 1 starts 2 + entry j bytes after block j. The archive is read in
// order from its start; anything after the last block is ignored.
//
// WALLS.DAT is the header, zeros up to offset 1024, then the 448 images;
// BOARDS.DAT is the 60 images alone.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/int_fields.h"
#include "convert/block_decoder.h"

namespace debundle {

// The two archives differ only in these values.
struct WallBoardVariant {
  std::string_view archiveName;
  std::string_view outputName;
  std::string_view progress;
  int blockCount;
  int archiveHeader;  // bytes copied ahead of the length table
  int outputHeader;   // the header padded with zeros to this size
};

inline constexpr WallBoardVariant kWalls{"WALLS.BND", "WALLS.DAT", "Generating WALLS.DAT...",
                                         448,         448,         1024};
inline constexpr WallBoardVariant kBoards{
    "BOARDS.BND", "BOARDS.DAT", "Generating BOARDS.DAT...", 60, 0, 0};

inline constexpr int kImageSize = BlockDecoder::kImageSize;
inline constexpr int kImageSide = 64;       // an image is 64 x 64 pixels, row by row
inline constexpr int kBlockLengthSize = 2;  // a length-table entry
inline constexpr int kBlockHeadSize = 2;    // W, ahead of the code stream

constexpr int lengthTableSize(const WallBoardVariant& variant) {
  return kBlockLengthSize * variant.blockCount;
}

constexpr int firstBlockOffset(const WallBoardVariant& variant) {
  return variant.archiveHeader + lengthTableSize(variant);
}

// The size of the .DAT file: the padded header and every image.
constexpr std::int64_t imagesFileSize(const WallBoardVariant& variant) {
  return variant.outputHeader + std::int64_t{variant.blockCount} * kImageSize;
}

// Lays an archive out: the header, then blocks added one at a time; the
// length table goes between them when the archive is finished.
class WallBoardWriter {
 public:
  explicit WallBoardWriter(std::span<const std::uint8_t> header)
      : archive_(header.begin(), header.end()) {}

  void addBlock(std::int16_t lastEntry, std::span<const std::uint8_t> stream) {
    appendInt16(lengths_, static_cast<std::int16_t>(stream.size()));
    appendInt16(blocks_, lastEntry);
    blocks_.insert(blocks_.end(), stream.begin(), stream.end());
  }

  Bytes finish() const {
    Bytes archive = archive_;
    archive.insert(archive.end(), lengths_.begin(), lengths_.end());
    archive.insert(archive.end(), blocks_.begin(), blocks_.end());
    return archive;
  }

 private:
  Bytes archive_;
  Bytes lengths_;
  Bytes blocks_;
};

}  // namespace debundle
