// What debundle does with one archive, found by running debundle itself (its
// shell, choice table and converters) on the archive alone in a folder in
// memory. check, list and preview all ask here, so none of them can
// disagree with debundle.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bundle/packing.h"
#include "convert/archive_registry.h"

namespace debundle {

struct WrittenFile {
  std::string name;  // as debundle makes it, upper case
  Bytes bytes;       // what the file holds when debundle ends
};

struct Unpacking {
  std::vector<WrittenFile> files;      // in the order debundle makes them
  std::optional<std::string> failure;  // the report line debundle stops with
  // What debundle does without a word that a modder should know: reads past
  // the archive's end, a file written twice, a block that decodes to other
  // than 4,096 bytes, bytes after the last entry, a picture that giflib
  // cannot decode.
  std::vector<std::string> warnings;

  // debundle ends with "Done." and nothing went unsaid.
  bool clean() const { return !failure && warnings.empty(); }
};

// Hands what debundle does with `archive` to `report` and returns what it
// returns. Where debundle's failure cannot return here (a build without
// exceptions), `report` is called where the failure is raised, and the
// program ends with its status.
int unpackInMemory(ArchiveKind kind, const Bytes& archive,
                   const std::function<int(const Unpacking&)>& report);

}  // namespace debundle
