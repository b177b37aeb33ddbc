// The fuzzers' seed corpora, made in memory: fuzz/make_seeds writes them to
// files, and the test that compares bundle check with debundle runs both on
// the conversions' seeds.
#pragma once

#include <string>
#include <vector>

#include "bundle/packing.h"

namespace debundle::testing {

inline constexpr std::string_view kBlockDecoderTarget = "block_decoder";
inline constexpr std::string_view kGifTarget = "gif";
inline constexpr std::string_view kPngTarget = "png";
inline constexpr std::string_view kAudioTarget = "audio";

struct Seed {
  std::string target;  // the fuzz target: an archive's word, the block decoder, gif, ...
  std::string name;    // the seed's file name
  Bytes bytes;
};

// Each conversion's sample archive; for the block decoder the sample boards'
// blocks in its input form; for the block decoder, walls and boards also the
// hostile shapes whose codes walk dictionary loops; for gif the sample
// pictures; for png a few sample images as indexed PNGs; for audio the
// sample sounds.
std::vector<Seed> seedCorpora();

}  // namespace debundle::testing
