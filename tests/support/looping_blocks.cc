/*
 * Builds LZW blocks from a plain list of codes, where the code at index k defines entry 256 + k.
 * The adding methods append to the list and return the object, so a shape is written as a chain
 * that ends in block(), which checks and packs the codes. Some shapes need their blocks decoded in
 * order, since the later block names entries that the earlier one left.
 */
#include "support/looping_blocks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace debundle::testing {

LoopingCodes& LoopingCodes::run(int count, int byte) {
  // Three codes from an empty list are 97, 256, 257 with the default byte. On a list that already
  // has codes, the byte is ignored.
  for (int i = 0; i < count; ++i) codes_.push_back(codes_.empty() ? byte : nextEntry() - 1);
  return *this;
}

LoopingCodes& LoopingCodes::bytes(int count) {
  codes_.insert(codes_.end(), static_cast<std::size_t>(count), 0x62);
  return *this;
}

LoopingCodes& LoopingCodes::loop(int length) {
  // With 300 as the next entry and a length of 2, the codes are 301 and 300.
  const int first = nextEntry();
  for (int i = 1; i < length; ++i) codes_.push_back(first + i);
  codes_.push_back(first);
  return *this;
}

LoopingCodes& LoopingCodes::naming(int entry, int last) {
  while (nextEntry() <= std::min(last, 4095)) codes_.push_back(entry);
  return *this;
}

LoopingCodes& LoopingCodes::namingInTurn(std::span<const int> entries) {
  // The list must not be empty, since the index is taken modulo its size.
  for (std::size_t i = 0; nextEntry() <= 4095; ++i) codes_.push_back(entries[i % entries.size()]);
  return *this;
}

LoopingCodes& LoopingCodes::selfLoops(int last) {
  while (nextEntry() <= last) codes_.push_back(nextEntry());
  return *this;
}

EncodedBlock LoopingCodes::block() const {
  for (std::size_t k = 0; k < codes_.size(); ++k) {
    if (codes_[k] >= 1 << codeWidth(static_cast<int>(k) + 1)) {
      throw std::invalid_argument("code " + std::to_string(codes_[k]) + " does not fit entry " +
                                  std::to_string(256 + k) + "'s width");
    }
  }
  return {static_cast<std::int16_t>(nextEntry() - 1), packCodes(codes_), 4096};
}

std::vector<HostileShape> hostileShapes(int variant) {
  const int byte = 0x61 + variant % 128;
  // Strings in a run grow by one byte a code, so 90 codes give 4095 bytes and 91 are the fewest to
  // cover 4096.
  const int runLength = 91 + variant % 16;
  LoopingCodes twoEntryLoops;
  twoEntryLoops.run(runLength, byte).loop(2);
  // The argument is worked out before anything is added: for variant 0 the loop is entries 347 and
  // 348, and 347 is named.
  const EncodedBlock twoEntryLoop = twoEntryLoops.naming(twoEntryLoops.nextEntry() - 2).block();
  // Codes from entry 2048 on are 12 bits wide and can name any entry; the
  // run before them fills the image.
  const auto namingFrom2048 = [byte](std::vector<int> entries) {
    return LoopingCodes().run(2048 - 256, byte).namingInTurn(entries).block();
  };
  // For variant 0, 2744 run codes reach entry 2999 and a loop of 1096 ends exactly at 4095.
  const int loopStart = 3000 + variant % 64;
  const EncodedBlock longRun = LoopingCodes().run(3840, byte).block();
  return {
      {"two-entry-loops", {twoEntryLoop}},
      {"stale-loop",
       {LoopingCodes().run(loopStart - 256, byte).loop(4096 - loopStart).block(),
        namingFrom2048({4095})}},
      {"self-loops", {LoopingCodes().run(runLength + 9, byte).selfLoops().block()}},
      {"long-stale-run", {longRun, namingFrom2048({4095})}},
      {"stale-runs-in-turn", {longRun, namingFrom2048({4095, 4000, 3000})}},
  };
}

}  // namespace debundle::testing
