// What a converter works with: the console for its progress lines, the
// archive handle (number 1), the output handle (number 2), and the
// PowerTable the shell built before dispatch.
#pragma once

#include "fileio/archive_file.h"
#include "shell/console.h"
#include "shell/power_table.h"

namespace debundle {

struct Conversion {
  Console& console;
  ArchiveFile& archive;
  ArchiveFile& output;
  const PowerTable& powers;
};

}  // namespace debundle
