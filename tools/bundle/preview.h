// Contact sheets of the 64 x 64 images in WALLS.DAT and BOARDS.DAT, or in
// their archives decoded in memory: the images in a grid, in file order,
// each pixel its image's palette index, optionally with each image's number
// drawn in its corner.
#pragma once

#include <optional>
#include <string>

#include "bundle/packing.h"
#include "bundle/palette_file.h"
#include "bundle/png_writer.h"

namespace debundle {

// Entries first to last, counted from 0; one alone when the two are equal.
struct EntryRange {
  int first;
  int last;
};

struct SheetOptions {
  int columns = 16;
  int scale = 1;                   // pixels per image pixel
  Bytes palette = greyPalette();   // 256 RGB entries, 0-255
  std::optional<EntryRange> only;  // the images drawn; all without it
  bool numbers = false;            // each image's number in its top left corner
};

struct Images {
  Bytes header;  // what stands before the images: WALLS.DAT's 1,024 bytes
  Bytes bytes;   // 4,096 a piece
  // For an archive that debundle stops in: its failure report. The images
  // are then those it writes before.
  std::optional<std::string> stop;
};

// The header and images of a .DAT file as it stands: 1,024 bytes of header
// in WALLS.DAT, none in any other.
Images datImages(const InputFile& file);

// The images a file holds: a .DAT file's; for WALLS.BND or BOARDS.BND,
// those of the file debundle writes from it.
Images imagesOf(const InputFile& file);

// Refuses a range that is not within the `count` entries (`what`: "images")
// a file holds: "FILE: holds images 0 to 447; there is no 500-510".
void requireRange(const std::string& file, int count, std::string_view what, EntryRange range);

// The sheet, in the palette's indices: the gaps between the images, and a
// number's background, in its darkest entry, the number's digits in its
// lightest.
IndexedImage drawSheet(const InputFile& source, const Bytes& images, const SheetOptions& options);

}  // namespace debundle
