// The choice of a conversion: by the command-line word, by the menu key, and
// the menu lines that offer them, all read from the archives' table.
#pragma once

#include <string>
#include <string_view>

#include "convert/archive_registry.h"

namespace debundle {

constexpr std::string_view kCancelLine = "Press ESC to cancel";

// The archive whose word ("WALLS") or archive name ("WALLS.BND") equals the
// upper-cased argument exactly, if any.
const KnownArchive* choiceForWord(std::string_view argument);
// The archive chosen by a menu key ("1" to "6"), if any.
const KnownArchive* choiceForKey(std::string_view key);

// "Press 1 to convert  WALLS.BND ->  WALLS.DAT": the names right-aligned in
// fields as wide as the longest.
std::string menuLine(const KnownArchive& archive);

}  // namespace debundle
