// bundle export: what a file holds, as files a modder edits. Each image of
// walls and boards is a 64 x 64 indexed PNG named by its number (000.png,
// 001.png, ...) with the whole palette in index order, and the 1,024 bytes
// of WALLS.DAT that stand before its images are header.bin; songs, sounds
// and pictures are the files debundle writes; the story is STORY.DAT, or,
// for a range, its records (000.txt, ...) as replace takes them back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bundle/packing.h"
#include "bundle/preview.h"

namespace debundle {

struct Exported {
  std::vector<InputFile> files;  // named as they go into the folder
  std::string what;              // "448 images and header.bin", "33 sounds"
  // What debundle does without a word in unpacking the archive.
  std::vector<std::string> warnings;
};

// The files of `source`: an archive, unpacked in memory by debundle itself
// (refused where debundle stops on it), or else an images file as preview
// reads it. `range` chooses entries by number, as bundle list counts them;
// with a range no header.bin is written. `palette` colours the images
// (grey without one); it is refused for a file of no images.
Exported exportedFiles(const InputFile& source, std::optional<EntryRange> range,
                       const std::optional<Bytes>& palette);

}  // namespace debundle
