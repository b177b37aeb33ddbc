#include "support/seed_corpora.h"

#include <tuple>

#include "base/int_fields.h"
#include "bundle/sample_set.h"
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
    appendInt16(series, static_cast<std::int16_t>(block.stream.size()));
    series.insert(series.end(), block.stream.begin(), block.stream.end());
  }
  return series;
}

// BOARDS.BND: 60 lengths, then per block W and the stream; six blocks a
// seed.
void addSampleBlocks(std::vector<Seed>& seeds) {
  const Bytes boards = sampleArchive(ArchiveKind::Boards).bytes;
  std::size_t at = 120;
  for (int j = 0; j < 60; j += 6) {
    std::vector<EncodedBlock> blocks;
    for (int k = j; k < j + 6; ++k) {
      const auto length =
          static_cast<std::size_t>(decodeInt16(&boards[2 * static_cast<std::size_t>(k)]));
      const auto stream = boards.begin() + static_cast<std::ptrdiff_t>(at + 2);
      blocks.push_back({decodeInt16(&boards[at]),
                        Bytes(stream, stream + static_cast<std::ptrdiff_t>(length)), 0});
      at += 2 + length;
    }
    seeds.push_back(
        {std::string(kBlockDecoderTarget), "boards-" + std::to_string(j), blockSeries(blocks)});
  }
}

void addHostileShapes(std::vector<Seed>& seeds) {
  for (const auto& [name, blocks] : hostileShapes()) {
    seeds.push_back({std::string(kBlockDecoderTarget), name, blockSeries(blocks)});
    // Archives of the shape's blocks in turn; the fuzzer cuts the walls to
    // its longest input.
    for (const auto& [kind, count, header] : {std::tuple{ArchiveKind::Boards, 60, Bytes()},
                                              std::tuple{ArchiveKind::Walls, 448, Bytes(448, 0)}}) {
      std::vector<EncodedBlock> archive;
      for (int j = 0; j < count; ++j) {
        archive.push_back(blocks[static_cast<std::size_t>(j) % blocks.size()]);
      }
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
    seeds.push_back({std::string(known.word), archive.name, std::move(archive.bytes)});
  }
  addSampleBlocks(seeds);
  addHostileShapes(seeds);
  return seeds;
}

}  // namespace debundle::testing
