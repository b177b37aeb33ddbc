// The line ends of a STORY.DAT that a user hands to the story packer.
// debundle ends every line of the story in CR LF; most editors and
// scripts outside DOS and Windows end them in LF alone. A story whose
// lines all end in LF alone is packed as if each LF were CR LF, and says
// so; one that mixes the two is refused with the first line that differs,
// unless each lone LF is to stay a byte of the text, as debundle writes
// a record that holds LF bytes.
#pragma once

#include <ostream>

#include "bundle/packing.h"

namespace debundle {

// `dat` with CR LF line ends; a widening is told on `notes`. With
// `keepLoneLf`, `dat` as it is.
InputFile storyToPack(InputFile dat, bool keepLoneLf, std::ostream& notes);

}  // namespace debundle
