// .TUN files into SONGS.BND: each song under its file's name without the
// extension, back to back after the directory.
#pragma once

#include <span>

#include "bundle/packing.h"

namespace debundle {

Bytes packSongs(std::span<const InputFile> songs);

}  // namespace debundle
