/*
 * Sends plain files to the packer of their kind and returns the archive's bytes. Kinds packed from
 * a single file pass through onlyFile first.
 */
#include "bundle/archive_packer.h"

#include "bundle/archive_entries.h"
#include "bundle/picture_packer.h"
#include "bundle/song_packer.h"
#include "bundle/story_packer.h"
#include "bundle/wall_board_packer.h"

namespace debundle {
namespace {

// The reference points into the caller's files, which must outlive its use.
const InputFile& onlyFile(ArchiveKind kind, std::span<const InputFile> files) {
  if (files.size() != 1) {
    raiseRefusal(std::string(knownArchive(kind).word) + " takes exactly one file");
  }
  return files[0];
}

}  // namespace

Bytes packArchive(ArchiveKind kind, std::span<const InputFile> files, const SoundReading& sounds) {
  switch (kind) {
    case ArchiveKind::Walls:
    case ArchiveKind::Boards: {
      const WallBoardVariant& variant = wallBoardVariant(kind);
      // One file is taken as the whole .DAT; another number, none included, goes to packImages as
      // separate files.
      return files.size() == 1 ? packWallsOrBoards(files[0], variant) : packImages(files, variant);
    }
    case ArchiveKind::Story:
      return packStory(onlyFile(kind, files));
    case ArchiveKind::Songs:
      return packSongs(files);
    case ArchiveKind::Sounds:
      return packSounds(files, sounds);
    case ArchiveKind::Tanvo:
      return packPictures(files);
  }
  return {};
}

}  // namespace debundle
