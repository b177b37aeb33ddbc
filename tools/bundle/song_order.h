// The song list that bundle unpack writes beside the songs it unpacks and
// bundle pack reads, so that packing again keeps the archive's order. The
// archive orders its songs; a folder does not.
//
// SONGS.LST, plain text: one song's file name a line (INTRO.TUN), in the
// order of the archive's directory, each line ended by LF. Read back, a CR
// before the LF is dropped, blank lines are skipped and names match files
// in any case; a name listed twice is refused. Song names hold no control
// characters, so a line is always one whole name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/bundle_files.h"
#include "bundle/packing.h"

namespace debundle {

inline constexpr std::string_view kSongOrderName = "SONGS.LST";

Bytes songOrderFile(std::span<const std::string> songFiles);

// The file names that the list holds, in its order.
std::vector<std::string> readSongOrder(const InputFile& list);

InputLimit songOrderLimit();

}  // namespace debundle
