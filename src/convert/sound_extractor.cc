#include "convert/sound_extractor.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/directory_count.h"

namespace debundle {
namespace {

// Hands out kSoundNames in order, and fails past the last.
class SoundNameList {
 public:
  std::string_view next(const Where& where = Where::current()) {
    if (cursor_ == kSoundNames.size()) fail(FailureCode::OutOfData, where);
    return kSoundNames[cursor_++];
  }

 private:
  std::size_t cursor_ = 0;
};

// Copies `count` samples from the archive's position to the output.
void copySamples(Conversion& conversion, int count) {
  ByteBuffer piece = zeros(count);
  conversion.archive.read(piece);
  conversion.output.write(piece);
}

}  // namespace

void extractSounds(Conversion& conversion) {
  ArchiveFile& archive = conversion.archive;
  archive.open(kSoundsArchiveName, FileAccess::ReadExisting);
  const std::int16_t count = readDirectoryCount(archive, kSoundDirectoryCapacity);
  std::array<SoundEntry, kSoundDirectoryCapacity> directory{};
  for (int j = 0; j < count; ++j) {
    directory[j].offset = archive.readInt32();
    directory[j].length = archive.readInt16();
  }
  SoundNameList names;
  for (int j = 0; j < count; ++j) {
    const SoundEntry sound = directory[j];
    // Offset + 1 in 32-bit arithmetic: 2^31 - 1 wraps to a bad position.
    archive.seek(static_cast<std::int32_t>(static_cast<std::uint32_t>(sound.offset) + 1u));
    const std::string fileName = soundFileName(names.next());
    conversion.output.open(fileName, FileAccess::WriteReplacing);
    conversion.progress.writeText("Generating ");
    conversion.progress.writeLine(fileName);
    conversion.output.write(waveHeader(sound.length));
    // The samples travel in two pieces, so no buffer holds more than the
    // larger half of a sound. A negative length fails in the first
    // negative piece, after the header.
    const int firstHalf = sound.length / 2;
    copySamples(conversion, firstHalf);
    copySamples(conversion, sound.length - firstHalf);
    conversion.output.close();
  }
  archive.close();
}

}  // namespace debundle
