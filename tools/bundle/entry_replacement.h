// bundle replace: an archive, or WALLS.DAT or BOARDS.DAT, with some entries
// replaced (and songs added, removed or renamed), every other entry
// unpacking exactly as before. Unchanged entries keep their stored bytes
// wherever that still unpacks the same; the result is proven by unpacking
// it with debundle itself before anything is written.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bundle/archive_entries.h"
#include "bundle/bundle_files.h"
#include "bundle/packing.h"
#include "bundle/sound_packer.h"

namespace debundle {

// ENTRY=FILE: the entry as the user names it ("12", "intro", "bark.wav",
// "3"), and the file it takes.
struct EntryChange {
  std::string entry;
  InputFile file;
};

struct SongEdits {
  std::vector<InputFile> added;                              // appended, named after the file
  std::vector<std::string> removed;                          // songs by name
  std::vector<std::pair<std::string, std::string>> renamed;  // old name, new name

  bool empty() const { return added.empty() && removed.empty() && renamed.empty(); }
};

struct Replaced {
  Bytes bytes;                     // the new archive or images file
  std::vector<std::string> notes;  // unchanged entries that had to be stored anew
};

// The largest file that an entry of `kind` takes: for an image, a PNG's.
InputLimit entryFileLimit(ArchiveKind kind);

// `target` is of the kind `known`. Refused, naming the file and the
// reason, when an entry is unknown, a file does not fit its entry, songs
// would share a name on DOS, or debundle stops on the target. A sound's
// file is read as `sounds` says.
Replaced replaceEntries(const InputFile& target, KnownFile known,
                        const std::vector<EntryChange>& changes, const SongEdits& edits,
                        const SoundReading& sounds = {});

}  // namespace debundle
