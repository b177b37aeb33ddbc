// Archives that debundle stops in, or unpacks with something left unsaid,
// and the conversions' fuzz seeds, whole and cut short: for the tests that
// compare bundle check with debundle.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bundle/archive_listing.h"
#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "convert/sound_format.h"
#include "convert/wall_board_format.h"
#include "support/archive_bytes.h"
#include "support/seed_corpora.h"

namespace debundle::testing {

struct HostileArchive {
  std::string what;
  ArchiveKind kind;
  Bytes bytes;
};

// Sixty boards that are each a run of one byte value.
inline Bytes runBoards() {
  return wallBoardArchive({},
                          std::vector<EncodedBlock>(kBoards.blockCount, encodeBlock(runImage(1))));
}

inline std::vector<HostileArchive> hostileArchives() {
  Bytes shortStream = runBoards();
  // The last block claims two bytes more than the archive holds; its codes
  // end before them.
  std::uint8_t* lastLength = &shortStream[kBlockLengthSize * (kBoards.blockCount - 1)];
  encodeInt16(lastLength, static_cast<std::int16_t>(decodeInt16(lastLength) + 2));
  Bytes oneCode = runBoards();
  encodeInt16(&oneCode[firstBlockOffset(kBoards)], 0);  // block 0's W: a single code
  Bytes sounds;  // one sound of 2 bytes at 8, then 4 bytes of nothing
  appendInt16(sounds, 1);
  SoundEntry{8, 2}.appendTo(sounds);
  appendText(sounds, "abcdef");
  Bytes badOffset;
  appendInt16(badOffset, 1);
  SoundEntry{-1, 0}.appendTo(badOffset);
  std::vector<HostileArchive> archives{
      {"a first song named con", ArchiveKind::Songs, songArchive(2, {{"con", 26}, {"a", 26}}, "")},
      {"a song name with a dot", ArchiveKind::Songs, songArchive(1, {{"a.b", 14}}, "xyz")},
      {"a song directory cut short", ArchiveKind::Songs, songArchive(3, {{"a", 38}}, "")},
      {"two songs of one file", ArchiveKind::Songs,
       songArchive(2, {{"intro", 26}, {"INTRO", 29}}, "abcdefg")},
      {"too many songs", ArchiveKind::Songs, {66, 0}},
      {"boards read past the end", ArchiveKind::Boards, shortStream},
      {"a board of one code", ArchiveKind::Boards, oneCode},
      {"a boards length table cut short", ArchiveKind::Boards, Bytes(50, 0)},
      {"walls of a header alone", ArchiveKind::Walls, Bytes(448, 7)},
      {"bytes after the last sound", ArchiveKind::Sounds, sounds},
      {"a sound at offset -1", ArchiveKind::Sounds, badOffset},
      {"more sounds than names", ArchiveKind::Sounds, {34, 0}},
      {"pictures cut short", ArchiveKind::Tanvo, Bytes(20000, 'p')},
      {"a story record of negative length", ArchiveKind::Story, storyArchive({300, 256}, {})},
      {"a story record at a negative offset", ArchiveKind::Story, storyArchive({-2, -1}, {})},
  };
  // Each of the conversions' fuzz seeds whole, cut in half, and cut to its
  // first ten bytes.
  for (const Seed& seed : seedCorpora()) {
    const std::optional<ArchiveKind> kind = kindOfWord(seed.target);
    if (!kind) continue;  // the block decoder's
    const std::string what = "the " + seed.target + " seed " + seed.name;
    const auto cut = [&](std::size_t size) {
      return Bytes(seed.bytes.begin(), seed.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    };
    archives.push_back({what, *kind, seed.bytes});
    archives.push_back({"half " + what, *kind, cut(seed.bytes.size() / 2)});
    archives.push_back(
        {"ten bytes of " + what, *kind, cut(std::min<std::size_t>(10, seed.bytes.size()))});
  }
  return archives;
}

}  // namespace debundle::testing
