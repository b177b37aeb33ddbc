// Conversion 4: SONGS.BND, a directory of named songs, into one NAME.TUN
// per song in the current folder, each song's bytes copied unchanged.
#pragma once

#include <string>

#include "convert/conversion.h"
#include "convert/song_format.h"

namespace debundle {

// Refuses with "Bad file name" a song name that would name a file outside
// the current folder, on another drive, or a device. The file name rules
// then apply to the name with ".TUN" when the file is opened.
void checkSongName(const std::string& name);

void splitSongs(Conversion& conversion);

}  // namespace debundle
