// The menu as the program writes it to a redirected output, byte for byte.
// Written out rather than built from the archives' table, which is what the
// tests that compare against it check.
#pragma once

#include <string>

namespace debundle::testing {

inline const std::string kMenu =
    "Press 1 to convert  WALLS.BND ->  WALLS.DAT\r\n"
    "Press 2 to convert BOARDS.BND -> BOARDS.DAT\r\n"
    "Press 3 to convert  STORY.BND ->  STORY.DAT\r\n"
    "Press 4 to convert  SONGS.BND ->      *.TUN\r\n"
    "Press 5 to convert SOUNDS.BND ->      *.WAV\r\n"
    "Press 6 to convert  TANVO.BND ->      *.GIF\r\n"
    "Press ESC to cancel\r\n";

}  // namespace debundle::testing
