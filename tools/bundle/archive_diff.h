// bundle diff: what two archives of one kind, or two game folders, unpack
// to, compared entry by entry. One line per difference.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bundle/archive_entries.h"
#include "bundle/file_system.h"

namespace debundle {

// "image 12 changed", "BOSS.TUN added", "OLD.TUN renamed to NEW.TUN",
// "record 9 removed", "the songs are in another order": from `a` to `b`.
std::vector<std::string> entryDifferences(const std::vector<Entry>& a, const std::vector<Entry>& b);

// Two archives (or images files, or one of each) of one kind, told by their names (one
// name is enough); each line starts with that name, upper case:
// "WALLS.BND: image 12 changed".
std::vector<std::string> fileDifferences(const InputFile& a, const InputFile& b);

// Two game folders: each archive found in either (its name in any case),
// "SONGS.BND: only in DIR" where one lacks it.
std::vector<std::string> folderDifferences(const Path& a, const Path& b);

}  // namespace debundle
