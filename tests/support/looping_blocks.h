// Blocks whose dictionaries loop, made as a hostile archive would make them:
// for the decoder's tests, its benchmarks and the fuzz seeds. Each fills the
// image first with a run, so that most of its strings fall past the image,
// where a chain that loops is walked to its limit rather than failing.
#pragma once

#include <span>
#include <vector>

#include "bundle/lzw_encoder.h"

namespace debundle::testing {

// The codes of one block, added in order; the entry a code defines is 255
// plus its position.
class LoopingCodes {
 public:
  int nextEntry() const { return 256 + static_cast<int>(codes_.size()); }
  // A byte, then codes that each name the entry before: a run that fills
  // the image within 91 codes.
  LoopingCodes& run(int count, int byte = 0x61);
  // Codes naming byte 0x62: one byte each, to reach an entry within the image.
  LoopingCodes& bytes(int count);
  // Entries nextEntry() to nextEntry() + length - 1 each name the entry
  // after them before it is defined, and the last names the first: a loop.
  // The loop must lie within one code width (a length of 1 is a code naming
  // the entry it defines).
  LoopingCodes& loop(int length);
  // Codes naming `entry` up to entry `last`, or to the block's last, 4095.
  LoopingCodes& naming(int entry, int last = 4095);
  // Codes naming each of `entries` in turn up to entry 4095.
  LoopingCodes& namingInTurn(std::span<const int> entries);
  // Codes each naming the entry it defines, up to entry `last`.
  LoopingCodes& selfLoops(int last = 4095);
  // The block's W and stream; every code must fit its width.
  EncodedBlock block() const;

 private:
  std::vector<int> codes_;
};

// The hostile shapes, for the tests, the benchmarks and the fuzz seeds:
// each a series of blocks to decode in turn, whose codes after a run that
// fills the image walk loops to the walk's limit.
struct HostileShape {
  const char* name;
  std::vector<EncodedBlock> blocks;
};
// two-entry-loops: each block makes a loop of two entries and names it.
// stale-loop: the first block leaves a loop of about 1,100 entries (3000 to
//   4095); the second names it from entry 2048 on, while its own codes
//   re-point the loop's entries from 3000 on.
// self-loops: codes naming the entry they define.
// long-stale-run: a block that is one run leaves a chain of 3,840 entries;
//   the next names its end from entry 2048 on, which each code closes into
//   a shorter loop.
// stale-runs-in-turn: as long-stale-run, but naming three entries of the
//   chain in turn, so that no one chain walked stays in use.
// Variants differ in the run's byte and length, and where the stale loop
// starts.
std::vector<HostileShape> hostileShapes(int variant = 0);

}  // namespace debundle::testing
