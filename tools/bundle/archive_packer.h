// The packer of each kind of archive, chosen by kind. Each takes the plain
// files that its bundle command takes: one file, a list, or the pictures;
// walls and boards their .DAT file, or its header and images one a file;
// sounds are read as `sounds` says.
#pragma once

#include <span>

#include "bundle/packing.h"
#include "bundle/sound_packer.h"
#include "convert/archive_registry.h"

namespace debundle {

Bytes packArchive(ArchiveKind kind, std::span<const InputFile> files,
                  const SoundReading& sounds = {});

}  // namespace debundle
