// .TUN files into SONGS.BND: each song under its file's name without the
// extension, upper case, back to back after the directory. Two files whose
// names differ only in case would unpack as one, and are refused.
#pragma once

#include <span>

#include "bundle/packing.h"

namespace debundle {

Bytes packSongs(std::span<const InputFile> songs);

}  // namespace debundle
