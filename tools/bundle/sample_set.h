// The sample set: generated plain files of every kind, and the six
// archives that the packers make of them.
#pragma once

#include <vector>

#include "bundle/packing.h"
#include "convert/archive_registry.h"

namespace debundle {

InputFile sampleWalls();                  // WALLS.DAT: a header, 448 patterned images
InputFile sampleBoards();                 // BOARDS.DAT: 60 patterned images
InputFile sampleStory();                  // STORY.DAT: a few records, CR LF line ends
std::vector<InputFile> sampleSongs();     // a few named .TUN files
std::vector<InputFile> sampleSounds();    // 33 short synthesized WAV files
std::vector<InputFile> samplePictures();  // 1.GIF, 2.GIF, 3.GIF

// The sample files of one kind: what its packer takes and what debundle
// writes when it unpacks the sample archive.
std::vector<InputFile> samplePlainFiles(ArchiveKind kind);

// The sample archive of one kind, named as debundle reads it.
InputFile sampleArchive(ArchiveKind kind);

// Every kind's sample archive, in the order of kArchives.
std::vector<InputFile> sampleArchives();

}  // namespace debundle
