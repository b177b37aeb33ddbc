/*
 * Finds archives in kArchives by word or by key and lays out their menu lines. The pointers
 * returned lead into that table, null meaning no match.
 */
#include "shell/choice_table.h"

#include <algorithm>

#include "base/ascii.h"

namespace debundle {
namespace {

constexpr std::size_t kNameWidth = [] {
  std::size_t width = 0;
  for (const KnownArchive& archive : kArchives) {
    width = std::max({width, archive.archiveName.size(), archive.outputs.size()});
  }
  return width;
}();

// The name must be no longer than kNameWidth, or the unsigned subtraction wraps. In a field of 10,
// WALLS.BND gets one blank.
std::string rightAligned(std::string_view name) {
  return std::string(kNameWidth - name.size(), ' ') + std::string(name);
}

}  // namespace

const KnownArchive* choiceForWord(std::string_view argument) {
  for (const KnownArchive& archive : kArchives) {
    if (equalsUpperCased(argument, archive.word) || argument == archive.archiveName) {
      return &archive;
    }
  }
  return nullptr;
}

const KnownArchive* choiceForKey(std::string_view key) {
  for (const KnownArchive& archive : kArchives) {
    // An extended key has two characters and so matches none.
    if (key == std::string_view(&archive.id, 1)) return &archive;
  }
  return nullptr;
}

std::string menuLine(const KnownArchive& archive) {
  return "Press " + std::string(1, archive.id) + " to convert " +
         rightAligned(archive.archiveName) + " -> " + rightAligned(archive.outputs);
}

}  // namespace debundle
