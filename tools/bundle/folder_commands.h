// bundle's commands on whole folders: unpack every archive of a game into
// its plain files, pack a folder of plain files back into the archives,
// and check several archives at once. Each prints what it did on `out`
// and what a user should notice on `errors`, and returns the exit status.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "bundle/file_system.h"
#include "bundle/image_files.h"
#include "convert/archive_registry.h"

namespace debundle {

struct FolderChoices {
  bool force = false;        // replace files that exist
  bool keepLoneLf = false;   // a story's lone LF stays a byte of the text
  bool exactSounds = false;  // sounds only as WAV files of their own form
  // --palette or --dither given, which only a folder of images can take.
  bool imageChoices = false;
  // Turns each file of a WALLS or BOARDS folder into its image; without
  // one (a build that reads no PNG) such folders are not looked for.
  ImageDecoder decodeImage = nullptr;
  // A PNG given for a picture as the GIF the archive stores, anything else
  // as it is; without one (a build that reads no PNG) 1.PNG to 3.PNG are
  // not looked for.
  std::function<InputFile(InputFile)> pictureFromPng = nullptr;
};

// Every archive in `game`, unpacked in memory by debundle itself, written
// into `into` (made where missing) with the song list beside the songs. An
// archive debundle stops on is reported with its failure and writes
// nothing; the others are still unpacked. 1 when any failed.
int unpackGame(const Path& game, const Path& into, const FolderChoices& choices, std::ostream& out,
               std::ostream& errors);

// Every archive whose plain files `folder` holds, packed into `game`; songs
// in the song list's order, sounds placed by their names (any of
// kSoundExtensions), pictures as 1.GIF or 1.PNG and so on, each conversion
// told on `errors`, and walls or boards from WALLS.DAT and BOARDS.DAT or
// from folders WALLS and BOARDS of their images (image_files.h). All are
// packed in memory before the first is written.
int packGame(const Path& folder, const Path& game, const FolderChoices& choices, std::ostream& out,
             std::ostream& errors);

// Each operand an archive (of `kind`, or the kind its name tells) or, with
// no kind given, a folder of archives: per archive at most kProblemsShown problems and one
// summary line; for a single archive also each file debundle would write.
// 0 only when every archive is clean.
int checkArchives(std::span<const std::string> operands, std::optional<ArchiveKind> kind,
                  std::ostream& out, std::ostream& errors);

inline constexpr std::size_t kProblemsShown = 20;

}  // namespace debundle
