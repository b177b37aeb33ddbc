// One conversion, chosen at build time by FUZZ_KIND (an ArchiveKind), on an
// in-memory archive that holds the fuzzer's bytes, through the same code
// as the program. Whatever the bytes, the conversion returns or raises one
// Failure with one of the system's messages, and writes only the files
// its format names, in the current folder, each within its format's size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ascii.h"
#include "convert/archive_registry.h"
#include "platform/memory_host.h"
#include "shell/console.h"

namespace debundle {
namespace {

constexpr ArchiveKind kKind = ArchiveKind::FUZZ_KIND;

// A file of fixed size: whole when the conversion finished, never larger.
bool exactly(const std::string& name, std::size_t size, bool complete, std::string_view expected,
             std::size_t full) {
  return name == expected && size <= full && (!complete || size == full);
}

bool allowedOutput(const std::string& name, std::size_t size, bool complete) {
  const std::string_view outputs = knownArchive(kKind).outputs;
  const auto imagesSize = [](const WallBoardVariant& variant) {
    return static_cast<std::size_t>(imagesFileSize(variant));
  };
  switch (kKind) {
    case ArchiveKind::Walls:
      return exactly(name, size, complete, outputs, imagesSize(kWalls));
    case ArchiveKind::Boards:
      return exactly(name, size, complete, outputs, imagesSize(kBoards));
    case ArchiveKind::Story:
      // Every record of the longest length may be all CRs, each widened.
      return name == outputs &&
             size <= kStoryTableEntries * (2 * (ByteBuffer::kMaxSize - 1) + kStorySeparator.size());
    case ArchiveKind::Songs:
      return name.ends_with(outputs.substr(1)) && name.find('/') == std::string::npos &&
             size <= ByteBuffer::kMaxSize;
    case ArchiveKind::Sounds:
      for (const std::string_view sound : kSoundNames) {
        if (name == soundFileName(sound)) {
          return size <= static_cast<std::size_t>(kWaveHeaderSize + ByteBuffer::kMaxSize);
        }
      }
      return false;
    case ArchiveKind::Tanvo:
      for (const Picture& picture : kPictures) {
        if (exactly(name, size, complete, upperCase(picture.fileName),
                    static_cast<std::size_t>(pictureSize(picture)))) {
          return true;
        }
      }
      return false;
  }
  return false;
}

}  // namespace
}  // namespace debundle

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace debundle;
  const KnownArchive& known = knownArchive(kKind);
  MemoryHost host;
  host.addFile(std::string(known.archiveName), {data, data + size});
  Console console(host);
  ArchiveFile archive(host);
  ArchiveFile output(host);
  const PowerTable powers = buildPowerTable();
  Conversion conversion{console, archive, output, powers};
  bool complete = false;
  try {
    known.convert(conversion);
    complete = true;
  } catch (const Failure& failure) {
    if (failureMessage(failure.code()).empty()) std::abort();
  }
  for (const auto& [name, file] : host.files) {
    if (name == known.archiveName) {
      if (file.bytes.size() != size) std::abort();  // the archive is only read
    } else if (!allowedOutput(name, file.bytes.size(), complete)) {
      std::abort();
    }
  }
  return 0;
}
