// The six archives, one row each: everything that needs all of them (the
// program's menu and command-line words, bundle's kinds and commands, the
// sample set, the fuzz targets, the demo, the end-to-end tables) reads this
// table. The file names come from each archive's layout, beside its
// converter. Plain constant data: nothing runs at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "convert/conversion.h"
#include "convert/picture_extractor.h"
#include "convert/song_splitter.h"
#include "convert/sound_extractor.h"
#include "convert/story_converter.h"
#include "convert/wall_board_converter.h"

namespace debundle {

enum class ArchiveKind { Walls, Boards, Story, Songs, Sounds, Tanvo };

struct KnownArchive {
  ArchiveKind kind;
  char id;                       // the ConversionId: its menu key, "1" to "6"
  std::string_view word;         // "walls"; upper-cased, the program's command-line word
  std::string_view archiveName;  // the file the conversion reads, also a command-line word
  std::string_view outputs;      // what it writes, as the menu shows it
  void (*convert)(Conversion&);
};

// In menu order. The build reads the kinds and words from these rows
// (cmake/archive_table.cmake), so each stays on one line.
inline constexpr std::array<KnownArchive, 6> kArchives{{
    // clang-format off
    {ArchiveKind::Walls, '1', "walls", kWalls.archiveName, kWalls.outputName, convertWalls},
    {ArchiveKind::Boards, '2', "boards", kBoards.archiveName, kBoards.outputName, convertBoards},
    {ArchiveKind::Story, '3', "story", kStoryArchiveName, kStoryOutputName, convertStory},
    {ArchiveKind::Songs, '4', "songs", kSongsArchiveName, "*.TUN", splitSongs},
    {ArchiveKind::Sounds, '5', "sounds", kSoundsArchiveName, "*.WAV", extractSounds},
    {ArchiveKind::Tanvo, '6', "tanvo", kPicturesArchiveName, "*.GIF", extractPictures},
    // clang-format on
}};

// Each archive's menu key is its place in the menu, and its kind its index.
static_assert([] {
  for (std::size_t i = 0; i < kArchives.size(); ++i) {
    if (kArchives[i].id != static_cast<char>('1' + i)) return false;
    if (static_cast<std::size_t>(kArchives[i].kind) != i) return false;
  }
  return true;
}());

constexpr const KnownArchive& knownArchive(ArchiveKind kind) {
  return kArchives[static_cast<std::size_t>(kind)];
}

}  // namespace debundle
