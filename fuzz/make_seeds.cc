// Writes the seed corpora: each conversion's sample archive, under the
// archive's word, and for the block decoder the sample boards' blocks in
// its input form; for the block decoder, walls and boards also the hostile
// shapes whose codes walk dictionary loops.
#include <filesystem>
#include <fstream>
#include <utility>

#include "base/int_fields.h"
#include "bundle/sample_set.h"
#include "convert/wall_board_format.h"
#include "support/archive_bytes.h"
#include "support/looping_blocks.h"

namespace fs = std::filesystem;
using namespace debundle;

namespace {

void save(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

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

void saveHostileShapes(const fs::path& corpora) {
  for (const auto& [name, blocks] : testing::hostileShapes()) {
    save(corpora / "block_decoder" / name, blockSeries(blocks));
    // Archives of the shape's blocks in turn; the fuzzer cuts the walls to
    // its longest input.
    for (const auto& [kind, variant] :
         {std::pair{ArchiveKind::Boards, kBoards}, std::pair{ArchiveKind::Walls, kWalls}}) {
      std::vector<EncodedBlock> archive;
      for (int j = 0; j < variant.blockCount; ++j)
        archive.push_back(blocks[static_cast<std::size_t>(j) % blocks.size()]);
      const Bytes header(static_cast<std::size_t>(variant.archiveHeader), 0);
      save(corpora / knownArchive(kind).word / name, testing::wallBoardArchive(header, archive));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path corpora = argv[1];
  for (const KnownArchive& known : kArchives) {
    const InputFile archive = sampleArchive(known.kind);
    save(corpora / known.word / archive.name, archive.bytes);
  }
  // The sample boards' blocks, six to a seed.
  constexpr int kBlocksPerSeed = 6;
  const Bytes boards = sampleArchive(ArchiveKind::Boards).bytes;
  std::size_t at = static_cast<std::size_t>(firstBlockOffset(kBoards));
  for (int j = 0; j < kBoards.blockCount; j += kBlocksPerSeed) {
    std::vector<EncodedBlock> blocks;
    for (int k = j; k < j + kBlocksPerSeed; ++k) {
      const auto length = static_cast<std::size_t>(decodeInt16(
          &boards[static_cast<std::size_t>(kBoards.archiveHeader + kBlockLengthSize * k)]));
      const auto stream = boards.begin() + static_cast<std::ptrdiff_t>(at + kBlockHeadSize);
      blocks.push_back({decodeInt16(&boards[at]),
                        Bytes(stream, stream + static_cast<std::ptrdiff_t>(length)), 0});
      at += kBlockHeadSize + length;
    }
    save(corpora / "block_decoder" / ("boards-" + std::to_string(j)), blockSeries(blocks));
  }
  saveHostileShapes(corpora);
  return 0;
}
