// Writes the seed corpora: each conversion's sample archive, under the
// archive's word, and for the block decoder the sample boards' blocks in its input form.
#include <filesystem>
#include <fstream>

#include "base/int_fields.h"
#include "bundle/sample_set.h"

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
  // BOARDS.BND: 60 lengths, then per block W and the stream.
  const Bytes boards = sampleArchive(ArchiveKind::Boards).bytes;
  std::size_t at = 120;
  for (int j = 0; j < 60; j += 6) {
    Bytes blocks;
    for (int k = j; k < j + 6; ++k) {
      const std::size_t start = at;
      const auto length =
          static_cast<std::size_t>(decodeInt16(&boards[2 * static_cast<std::size_t>(k)]));
      blocks.insert(blocks.end(), boards.begin() + static_cast<std::ptrdiff_t>(start),
                    boards.begin() + static_cast<std::ptrdiff_t>(start + 2));
      appendInt16(blocks, static_cast<std::int16_t>(length));
      blocks.insert(blocks.end(), boards.begin() + static_cast<std::ptrdiff_t>(start + 2),
                    boards.begin() + static_cast<std::ptrdiff_t>(start + 2 + length));
      at += 2 + length;
    }
    save(corpora / "block_decoder" / ("boards-" + std::to_string(j)), blocks);
  }
  return 0;
}
