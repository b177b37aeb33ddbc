// .TUN files into SONGS.BND: each song under its file's name without the
// extension, upper case, back to back after the directory. Two files whose
// names differ only in case would unpack as one, and are refused.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "bundle/packing.h"

namespace debundle {

// Why debundle would refuse a song of this name (its failure message), or
// nothing when it takes it.
std::optional<std::string> songNameRefusal(const std::string& name);

Bytes packSongs(std::span<const InputFile> songs);

}  // namespace debundle
