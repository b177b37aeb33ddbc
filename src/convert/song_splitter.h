// Conversion 4: SONGS.BND, a directory of named songs, into one NAME.TUN
// per song in the current folder, each song's bytes copied unchanged.
#pragma once

#include "convert/conversion.h"

namespace debundle {

void splitSongs(Conversion& conversion);

}  // namespace debundle
