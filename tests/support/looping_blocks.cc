#include "support/looping_blocks.h"

#include <algorithm>

namespace debundle::testing {

LoopingCodes& LoopingCodes::run(int count, int byte) {
  for (int i = 0; i < count; ++i) codes_.push_back(codes_.empty() ? byte : nextEntry() - 1);
  return *this;
}

LoopingCodes& LoopingCodes::bytes(int count) {
  codes_.insert(codes_.end(), static_cast<std::size_t>(count), 0x62);
  return *this;
}

LoopingCodes& LoopingCodes::loop(int length) {
  const int first = nextEntry();
  for (int i = 1; i < length; ++i) codes_.push_back(first + i);
  codes_.push_back(first);
  return *this;
}

LoopingCodes& LoopingCodes::naming(int entry, int last) {
  while (nextEntry() <= std::min(last, 4095)) codes_.push_back(entry);
  return *this;
}

LoopingCodes& LoopingCodes::selfLoops(int last) {
  while (nextEntry() <= last) codes_.push_back(nextEntry());
  return *this;
}

EncodedBlock LoopingCodes::block() const {
  return {static_cast<std::int16_t>(nextEntry() - 1), packCodes(codes_), 4096};
}

std::vector<HostileShape> hostileShapes(int variant) {
  const int byte = 0x61 + variant % 128;
  const int runLength = 91 + variant % 16;
  LoopingCodes twoEntryLoops;
  twoEntryLoops.run(runLength, byte).loop(2);
  const EncodedBlock twoEntryLoop = twoEntryLoops.naming(twoEntryLoops.nextEntry() - 2).block();
  const EncodedBlock namingTheEnd = LoopingCodes().run(runLength, byte).naming(4095).block();
  return {
      {"two-entry-loops", {twoEntryLoop}},
      {"stale-loop", {LoopingCodes().run(2048 - 256, byte).loop(2048).block(), namingTheEnd}},
      {"self-loops", {LoopingCodes().run(runLength + 9, byte).selfLoops().block()}},
      {"long-stale-run", {LoopingCodes().run(3840, byte).block(), namingTheEnd}},
  };
}

}  // namespace debundle::testing
