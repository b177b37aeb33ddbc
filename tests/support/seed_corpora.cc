/*
 * Builds the seeds in memory as a flat list, each with its fuzz target, a name and its bytes.
 * Sample archives come first, then block series cut from the sample boards, the looping shapes,
 * and the pictures, images and sounds. The block decoder's seeds are all packed by blockSeries,
 * while the shapes are also wrapped as whole archives. A name may recur under different targets,
 * so a seed is identified by both together.
 */
#include "support/seed_corpora.h"

#include <utility>

#include "base/int_fields.h"
#include "bundle/lzw_encoder.h"
#include "bundle/palette_file.h"
#include "bundle/png_writer.h"
#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "convert/block_decoder.h"
#include "convert/wall_board_format.h"
#include "support/archive_bytes.h"
#include "support/looping_blocks.h"

namespace debundle::testing {
namespace {

// The block decoder's input form: per block W, the stream's length, the
// stream.
Bytes blockSeries(const std::vector<EncodedBlock>& blocks) {
  Bytes series;
  for (const EncodedBlock& block : blocks) {
    appendInt16(series, block.lastEntry);
    // The length field is a signed 16-bit number, so a stream may have at most 32767 bytes.
    appendInt16(series, static_cast<std::int16_t>(block.stream.size()));
    series.insert(series.end(), block.stream.begin(), block.stream.end());
  }
  return series;
}

// The sample boards' blocks, six to a seed.
void addSampleBlocks(std::vector<Seed>& seeds) {
  constexpr int kBlocksPerSeed = 6;
  const Bytes boards = sampleArchive(ArchiveKind::Boards).bytes;
  // Two places are followed at once: the table after the archive header gives each stream's
  // length, and at moves through the blocks themselves.
  std::size_t at = static_cast<std::size_t>(firstBlockOffset(kBoards));
  for (int j = 0; j < kBoards.blockCount; j += kBlocksPerSeed) {
    std::vector<EncodedBlock> blocks;
    // Takes six blocks without looking at blockCount, which must therefore be a multiple of six.
    for (int k = j; k < j + kBlocksPerSeed; ++k) {
      const auto length = static_cast<std::size_t>(decodeInt16(
          &boards[static_cast<std::size_t>(kBoards.archiveHeader + kBlockLengthSize * k)]));
      const auto stream = boards.begin() + static_cast<std::ptrdiff_t>(at + kBlockHeadSize);
      blocks.push_back({decodeInt16(&boards[at]),
                        Bytes(stream, stream + static_cast<std::ptrdiff_t>(length)), 0});
      // The table's length covers the stream alone, so the block's head is added to reach the next
      // block.
      at += kBlockHeadSize + length;
    }
    // Named after the first block in the seed: boards-0, then boards-6.
    seeds.push_back(
        {std::string(kBlockDecoderTarget), "boards-" + std::to_string(j), blockSeries(blocks)});
  }
}

void addHostileShapes(std::vector<Seed>& seeds) {
  const EncodedBlock noise = encodeBlock(noiseImage(1));
  for (const auto& [name, blocks] : hostileShapes()) {
    seeds.push_back({std::string(kBlockDecoderTarget), name, blockSeries(blocks)});
    // After a block of single bytes, which the decoder's next loop takes on
    // their own.
    std::vector<EncodedBlock> afterNoise = {noise};
    afterNoise.insert(afterNoise.end(), blocks.begin(), blocks.end());
    seeds.push_back({std::string(kBlockDecoderTarget), std::string("after-noise-") + name,
                     blockSeries(afterNoise)});
    // Archives of the shape's blocks in turn; the fuzzer cuts the walls to
    // its longest input.
    for (const auto& [kind, variant] :
         {std::pair{ArchiveKind::Boards, kBoards}, std::pair{ArchiveKind::Walls, kWalls}}) {
      std::vector<EncodedBlock> archive;
      for (int j = 0; j < variant.blockCount; ++j) {
        // Repeats the shape until the archive has its full number of blocks: two blocks a and b
        // give a, b, a, b. A shape must have at least one block, or the remainder would divide by
        // zero.
        archive.push_back(blocks[static_cast<std::size_t>(j) % blocks.size()]);
      }
      // The header is all zeros; only its size matters to the layout here.
      const Bytes header(static_cast<std::size_t>(variant.archiveHeader), 0);
      seeds.push_back(
          {std::string(knownArchive(kind).word), name, wallBoardArchive(header, archive)});
    }
  }
}

}  // namespace

std::vector<Seed> seedCorpora() {
  std::vector<Seed> seeds;
  for (const KnownArchive& known : kArchives) {
    InputFile archive = sampleArchive(known.kind);
    // The name is copied and the bytes are moved, since the archive is not used again.
    seeds.push_back({std::string(known.word), archive.name, std::move(archive.bytes)});
  }
  addSampleBlocks(seeds);
  addHostileShapes(seeds);
  for (InputFile& picture : samplePictures()) {
    seeds.push_back({std::string(kGifTarget), picture.name, std::move(picture.bytes)});
  }
  const Bytes walls = samplePlainFiles(ArchiveKind::Walls).front().bytes;
  for (int j = 0; j < 4; ++j) {
    // Images follow the output header back to back, so image 2 starts two image sizes after it.
    const auto image = walls.begin() + kWalls.outputHeader + j * BlockDecoder::kImageSize;
    seeds.push_back({std::string(kPngTarget), std::to_string(j) + ".png",
                     encodeIndexedPng(
                         {64, 64, greyPalette(), Bytes(image, image + BlockDecoder::kImageSize)})});
  }
  for (InputFile& sound : samplePlainFiles(ArchiveKind::Sounds)) {
    seeds.push_back({std::string(kAudioTarget), sound.name, std::move(sound.bytes)});
  }
  return seeds;
}

}  // namespace debundle::testing
