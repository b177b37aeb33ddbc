// How bundle reads its inputs and writes its results, on a disk it does not
// trust: an input is a regular file no larger than its kind can hold, read
// without ever waiting on it; a result reaches its name whole or not at all,
// through a new file of its own beside it. Every refusal is a BundleError
// that names the file.
#pragma once

#include <cstdint>
#include <string>

#include "bundle/file_system.h"
#include "bundle/packing.h"
#include "convert/archive_registry.h"

namespace debundle {

// The largest input of one kind, and the words that say so.
struct InputLimit {
  std::uint64_t bytes;
  std::string holds;  // "a song holds at most 32,767"
};

// The plain file that a packing command packs into an archive of `kind`.
InputLimit plainFileLimit(ArchiveKind kind);
// An archive of any kind (the largest is a walls archive), or the plain
// images of walls or boards.
InputLimit archiveLimit();
InputLimit paletteLimit();
// A file given for one wall or board image: a PNG, or 4,096 raw bytes.
InputLimit imageFileLimit();

// The whole of the file at `path`, once its size is known to be within
// `limit` ("FILE: is N bytes long; <holds>" otherwise). A folder, a FIFO, a
// socket or a device is refused before anything is read, and opening
// never waits. A file that cannot be opened is refused with the system's
// reason: "no such file", "permission denied", "is a folder".
InputFile readInput(const std::string& path, const InputLimit& limit);

// The system's words for an error number, lower case first ("no space left
// on device").
std::string systemReason(int error);

// Writes `bytes` to a new, uniquely named file in the folder of `path`,
// flushes it to the disk and renames it to `path`; an existing file there
// is replaced only when `replace` is set, and the check and the rename are
// one step. On every failure the new file is removed and what was at
// `path` stays as it was; a full disk is "FILE: no space left", a folder
// that is not there "FILE: cannot be written: the folder DIR does not
// exist".
void writeWhole(const Path& path, const Bytes& bytes, bool replace);

// Refuses, unless `force`, anything at `path` (a link included): "FILE:
// exists; give --force to replace it". For commands that check all their
// outputs before writing the first.
void refuseIfExists(const Path& path, bool force);

}  // namespace debundle
