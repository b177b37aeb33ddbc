// Writes the seed corpora: each conversion's sample archive, under the
// archive's word, and for the block decoder the sample boards' blocks in
// its input form.
#include <filesystem>
#include <fstream>

#include "base/int_fields.h"
#include "bundle/sample_set.h"
#include "convert/wall_board_format.h"

namespace fs = std::filesystem;
using namespace debundle;

namespace {

void save(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path corpora = argv[1];
  for (const KnownArchive& known : kArchives) {
    const InputFile archive = sampleArchive(known.kind);
    save(corpora / known.word / archive.name, archive.bytes);
  }
  // The sample boards' blocks, six to a seed, each as W, its length and the
  // stream.
  constexpr int kBlocksPerSeed = 6;
  const Bytes boards = sampleArchive(ArchiveKind::Boards).bytes;
  std::size_t at = static_cast<std::size_t>(firstBlockOffset(kBoards));
  for (int j = 0; j < kBoards.blockCount; j += kBlocksPerSeed) {
    Bytes blocks;
    for (int k = j; k < j + kBlocksPerSeed; ++k) {
      const auto length = static_cast<std::size_t>(decodeInt16(
          &boards[static_cast<std::size_t>(kBoards.archiveHeader + kBlockLengthSize * k)]));
      const auto block = boards.begin() + static_cast<std::ptrdiff_t>(at);
      blocks.insert(blocks.end(), block, block + kBlockHeadSize);
      appendInt16(blocks, static_cast<std::int16_t>(length));
      blocks.insert(blocks.end(), block + kBlockHeadSize,
                    block + kBlockHeadSize + static_cast<std::ptrdiff_t>(length));
      at += kBlockHeadSize + length;
    }
    save(corpora / "block_decoder" / ("boards-" + std::to_string(j)), blocks);
  }
  return 0;
}
