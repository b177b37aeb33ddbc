// Writes the seed corpora (support/seed_corpora.h), one folder per fuzz
// target.
#include <filesystem>
#include <fstream>

#include "support/seed_corpora.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path corpora = argv[1];
  for (const debundle::testing::Seed& seed : debundle::testing::seedCorpora()) {
    const fs::path path = corpora / seed.target / seed.name;
    // An ofstream creates no folders, so the parent must exist first; one already made for an
    // earlier seed is no error.
    fs::create_directories(path.parent_path());
    // Binary mode keeps newline bytes within a seed from being translated on Windows.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.bytes.data()),
               static_cast<std::streamsize>(seed.bytes.size()));
  }
  return 0;
}
