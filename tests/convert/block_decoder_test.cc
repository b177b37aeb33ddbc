#include "convert/block_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "bundle/sample_images.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/looping_blocks.h"
#include "support/reference_decoder.h"

namespace debundle {
namespace {

using testing::LoopingCodes;

Bytes stripedImage() {
  Bytes image(4096);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i % 64 / 4);
  return image;
}

class BlockDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { decoder.startConversion(); }

  Bytes decode(std::int16_t lastEntry, const Bytes& stream) {
    const ByteBuffer& image = decoder.decodeBlock(lastEntry, ByteBuffer::ofBytes(stream));
    return Bytes(image.bytes().begin(), image.bytes().end());
  }

  PowerTable powers = buildPowerTable();
  BlockDecoder decoder{powers};
};

TEST_F(BlockDecoderTest, RoundTripsImagesBlockAfterBlock) {
  const Bytes images[] = {
      noiseImage(1, 256), runImage(0x61), noiseImage(2, 4), tiledImage(3),
      stripedImage(),     runImage(0),    tiledImage(4),    noiseImage(5, 16),
  };
  for (const Bytes& image : images) {
    const EncodedBlock block = encodeBlock(image);
    const Bytes previous = decode(0, {});  // a block leaves the previous tail in place
    Bytes expected(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(block.consumed));
    expected.insert(expected.end(), previous.begin() + static_cast<std::ptrdiff_t>(block.consumed),
                    previous.end());
    EXPECT_EQ(decode(block.lastEntry, block.stream), expected) << "W " << block.lastEntry;
  }
}

TEST_F(BlockDecoderTest, IncompressibleImageFillsAllCodes) {
  const Bytes image = noiseImage(9, 256);
  const EncodedBlock block = encodeBlock(image);
  EXPECT_EQ(block.lastEntry, 4095);  // 3840 codes, the last 2048 of them 12 bits wide
  EXPECT_LT(block.consumed, 4096u);
  const Bytes decoded = decode(block.lastEntry, block.stream);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(block.consumed),
                         decoded.begin()));
}

TEST_F(BlockDecoderTest, FillBytesAndUndefinedCodesDecodeExactly) {
  // W = 0, empty stream: the single code comes from the fill bytes: 32.
  Bytes expected(4096, 0);
  expected[0] = 0x20;
  EXPECT_EQ(decode(0, {}), expected);
  // W = 0 and zero bytes: code 0, one byte 0 at position 1.
  decoder.startConversion();
  EXPECT_EQ(decode(0, {0, 0}), Bytes(4096, 0));
  // W = 257, empty stream: codes 32 then 16.
  expected[1] = 0x10;
  EXPECT_EQ(decode(257, {}), expected);
  // A code above every entry defined so far: prefix 0, final 0, two zeros.
  decoder.startConversion();
  const EncodedBlock fives = encodeBlock(runImage(5));  // defines few entries
  ASSERT_LT(fives.lastEntry, 500);
  decode(fives.lastEntry, fives.stream);
  Bytes twoZeros = runImage(5);
  twoZeros[0] = twoZeros[1] = 0;
  EXPECT_EQ(decode(256, packCodes(std::vector<int>{500})), twoZeros);
}

TEST_F(BlockDecoderTest, LongBlockKeepsItsFirst4096Bytes) {
  // 3840 codes of the growing run entry each: far more than 4096 bytes.
  std::vector<int> codes{7};
  for (int k = 1; k < 3840; ++k) codes.push_back(255 + k);
  EXPECT_EQ(decode(4095, packCodes(codes)), Bytes(4096, 7));
}

TEST_F(BlockDecoderTest, StreamsPastTheirLimitsFail) {
  EXPECT_FAILS_WITH(decode(258, {}), "Illegal function call");  // the third code has no bytes
  EXPECT_FAILS_WITH(decode(4096, {}), "Illegal function call");
  EXPECT_FAILS_WITH(decode(0, Bytes(32765, 0)), "Illegal function call");
  EXPECT_EQ(decode(0, Bytes(32764, 0)), Bytes(4096, 0));
  // A code equal to the entry it defines loops; its value 256 is not a byte.
  EXPECT_FAILS_WITH(decode(256, packCodes(std::vector<int>{256})), "Illegal function call");
}

// Both decoders on one archive's blocks, in order, until one fails: the
// same bytes, the same produced counts, the same failures. Returns whether
// the archive failed.
bool decodesAsTheReference(const std::vector<EncodedBlock>& blocks, const std::string& label) {
  const PowerTable powers = buildPowerTable();
  BlockDecoder decoder(powers);
  ReferenceDecoder reference;
  decoder.startConversion();
  reference.startConversion();
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    const EncodedBlock& encoded = blocks[block];
    std::string expected, actual;
    Bytes expectedImage, actualImage;
    try {
      const auto& image = reference.decodeBlock(encoded.lastEntry, encoded.stream);
      expectedImage.assign(image.begin(), image.end());
    } catch (const Failure& failure) {
      expected = failureMessage(failure.code());
    }
    try {
      const ByteBuffer& image =
          decoder.decodeBlock(encoded.lastEntry, ByteBuffer::ofBytes(encoded.stream));
      actualImage.assign(image.bytes().begin(), image.bytes().end());
    } catch (const Failure& failure) {
      actual = failureMessage(failure.code());
    }
    EXPECT_EQ(actual, expected) << label << " block " << block;
    EXPECT_EQ(actualImage, expectedImage) << label << " block " << block;
    if (!expected.empty()) return true;  // a failure ends the archive
    EXPECT_EQ(decoder.lastCount(), reference.lastCount()) << label << " block " << block;
  }
  return false;
}

// Codes up to entry 4095 that mostly name the newest entries, sometimes one
// not defined yet.
void addNewestAndStale(std::vector<int>& codes, std::mt19937& random) {
  for (int next = 256 + static_cast<int>(codes.size()); next < 4096; ++next) {
    const bool stale = random() % 50 == 0;
    codes.push_back(stale ? next + static_cast<int>(random() % 8)
                          : next - 1 - static_cast<int>(random() % 3));
  }
}

// Raw random codes of any width, codes that run past the image, or a real
// block with a few codes changed.
EncodedBlock randomOrCorruptedBlock(std::mt19937& random) {
  Bytes stream;
  std::int16_t lastEntry;
  switch (random() % 4) {
    case 0:  // raw random codes of any width
      stream.resize(random() % 6000);
      for (auto& byte : stream) byte = static_cast<std::uint8_t>(random());
      lastEntry = static_cast<std::int16_t>(random() % 4200 - 50);
      break;
    case 1: {  // codes naming the newest entries: strings that run past the image
      std::vector<int> codes{static_cast<int>(random() % 256)};
      addNewestAndStale(codes, random);
      lastEntry = static_cast<std::int16_t>(256 + random() % 3840);
      stream = packCodes(std::span(codes).first(static_cast<std::size_t>(lastEntry - 255)));
      break;
    }
    default: {  // a real block with a few codes changed
      const EncodedBlock encoded = encodeBlock(tiledImage(random()));
      stream = encoded.stream;
      lastEntry = static_cast<std::int16_t>(encoded.lastEntry + random() % 40 - 20);
      for (int flips = random() % 4; flips > 0; --flips) {
        stream[random() % stream.size()] ^= static_cast<std::uint8_t>(1 << (random() % 8));
      }
    }
  }
  return {lastEntry, stream, 0};
}

// Every block, valid or not, decodes to what the plain reference decoder gives: the same
// bytes, the same dictionary left for the next block, the same failures.
TEST(BlockDecoderAgainstReference, RandomAndCorruptedBlocks) {
  std::mt19937 random(20261224);
  for (int archive = 0; archive < 150; ++archive) {
    std::vector<EncodedBlock> blocks;
    for (int block = 0; block < 12; ++block) blocks.push_back(randomOrCorruptedBlock(random));
    decodesAsTheReference(blocks, "archive " + std::to_string(archive));
  }
}

// After a block of noise, whose strings are mostly single bytes, the next
// block's loop takes single bytes on their own: every kind of block after
// one, noise again with codes changed, real and corrupted blocks, loops and
// stale chains.
TEST(BlockDecoderAgainstReference, BlocksAfterSingleByteBlocks) {
  std::mt19937 random(2512);
  const std::vector<testing::HostileShape> hostile = testing::hostileShapes();
  for (int archive = 0; archive < 30; ++archive) {
    std::vector<EncodedBlock> blocks;
    for (int block = 0; block < 8; ++block) {
      EncodedBlock noise = encodeBlock(noiseImage(random()));
      noise.lastEntry = static_cast<std::int16_t>(noise.lastEntry - random() % 200);
      blocks.push_back(noise);
      switch (random() % 3) {
        case 0: {  // its first code maybe 255, the entry before the first it defines
          Image image = noiseImage(random());
          if (random() % 2 == 0) image[0] = 255;
          EncodedBlock changed = encodeBlock(image);
          for (int flips = random() % 6; flips > 0; --flips) {
            changed.stream[random() % changed.stream.size()] ^=
                static_cast<std::uint8_t>(1 << (random() % 8));
          }
          blocks.push_back(changed);
          break;
        }
        case 1: {
          const auto& shape = hostile[random() % hostile.size()].blocks;
          blocks.insert(blocks.end(), shape.begin(), shape.end());
          break;
        }
        default:
          blocks.push_back(randomOrCorruptedBlock(random));
      }
    }
    decodesAsTheReference(blocks, "archive " + std::to_string(archive));
  }
}

// The codes of a run from entry 256 to 2047, which fills the image: the
// codes from entry 2048 on are 12 bits wide and can name any entry.
std::vector<int> runTo2048() {
  std::vector<int> codes = {0x61};
  while (codes.size() < 2048 - 256) codes.push_back(255 + static_cast<int>(codes.size()));
  return codes;
}

// Codes from entry 2048 on, past a run that fills the image, that walk
// chains of about a thousand stale entries from many starts spend the budget
// for walks, and the block's remaining codes are measured together. The
// block before leaves entries 3001 to 4095 each naming the one below, 3001
// naming 300, and 2048 to 3000 naming random earlier entries: chains through
// stale entries that end on a byte. After the walks come random codes:
// mostly the newest entries, some earlier, some stale, some loops.
TEST(BlockDecoderAgainstReference, CodesMeasuredTogether) {
  std::mt19937 random(1224);
  std::vector<int> before = runTo2048();
  for (int entry = 2048; entry <= 3000; ++entry) {
    before.push_back(256 + static_cast<int>(random() % static_cast<unsigned>(entry - 256)));
  }
  before.push_back(300);
  for (int entry = 3002; entry <= 4095; ++entry) before.push_back(entry - 1);
  for (int archive = 0; archive < 20; ++archive) {
    std::vector<int> codes = runTo2048();
    for (int start = 4095; start > 3500; start -= 25) codes.push_back(start);
    for (int next = 256 + static_cast<int>(codes.size()); next < 4096; ++next) {
      const int kind = static_cast<int>(random() % 10);
      codes.push_back(kind < 5   ? next - 1 - static_cast<int>(random() % 3)
                      : kind < 9 ? 256 + static_cast<int>(random() % (4096 - 256))
                                 : next);
    }
    const auto lastEntry = static_cast<std::int16_t>(2100 + random() % 1996);
    const std::vector<EncodedBlock> blocks = {
        {4095, packCodes(before), 0},
        {lastEntry, packCodes(std::span(codes).first(static_cast<std::size_t>(lastEntry - 255))),
         0}};
    EXPECT_FALSE(decodesAsTheReference(blocks, "archive " + std::to_string(archive)));
  }
}

// Long stale chains that the codes name in turn, two to six of them (more
// than the decoder keeps), each passing many entries of the others. The block
// before leaves entries 2048 to 4095 each naming one up to 64 below it; from
// entry 2048 on, the codes mostly name those starts in random order, so that
// each entry the block re-points lies on several chains: those chains run on
// along the chain of the code that re-points it, into loops and out onto
// bytes again.
TEST(BlockDecoderAgainstReference, ChainsNamedInTurn) {
  std::mt19937 random(2412);
  for (int archive = 0; archive < 20; ++archive) {
    std::vector<int> before = runTo2048();
    for (int entry = 2048; entry <= 4095; ++entry) {
      before.push_back(entry - 1 - static_cast<int>(random() % 64));
    }
    std::vector<int> starts;
    for (int start = 0; start < 2 + archive % 5; ++start) {
      starts.push_back(2100 + static_cast<int>(random() % 1996));
    }
    std::vector<int> codes = runTo2048();
    for (int next = 2048; next < 4096; ++next) {
      const int kind = static_cast<int>(random() % 20);
      codes.push_back(kind < 17   ? starts[random() % starts.size()]
                      : kind < 19 ? next - 1
                                  : 256 + static_cast<int>(random() % (4096 - 256)));
    }
    const std::vector<EncodedBlock> blocks = {{4095, packCodes(before), 0},
                                              {4095, packCodes(codes), 0}};
    EXPECT_FALSE(decodesAsTheReference(blocks, "archive " + std::to_string(archive)));
  }
}

// The entries [low, end) of one code width, from `entry` on, that hold a
// loop of `length` entries: codes of that width can name any of them.
struct Band {
  int low;
  int end;
};

Band bandFor(int entry, int length) {
  for (int end = 512;; end *= 2) {
    const int low = std::max(entry, end / 2);
    if (low + length <= end) return {low, end};
  }
}

// Loops of every length, made in the block that walks them or left by an
// earlier one, walked within the image (where the first value that is not
// a byte fails) and past it (where each walk runs to the limit and is
// counted), named at their first and their last entry, and broken again as
// the block re-points their entries.
TEST(BlockDecoderAgainstReference, LoopsOfEveryLength) {
  constexpr int kWalks = 200;  // codes that walk the loop
  for (const int length : {1, 2, 3, 4, 7, 16, 100, 165, 255, 256, 511, 512, 1000, 1024, 2048}) {
    for (const bool stale : {false, true}) {
      // A loop's codes name entries not defined yet, two bytes each: the
      // longest loop fills the image as it is made.
      for (const bool pastImage : {false, true}) {
        if (!pastImage && length > 1024) continue;
        for (const bool namesLast : {false, true}) {
          const std::string label = "loop of " + std::to_string(length) +
                                    (stale ? " stale" : " fresh") +
                                    (pastImage ? " past the image" : " within the image") +
                                    (namesLast ? " named last" : " named first");
          // Runs fill the image quickly, single bytes reach far within it.
          const auto lead = [&](LoopingCodes& codes, int entry) -> LoopingCodes& {
            const int count = entry - codes.nextEntry();
            return pastImage ? codes.run(count) : codes.bytes(count);
          };
          // A stale loop lies at the end of its band, so that a later block
          // names it from the band's start before re-pointing it.
          const Band band = bandFor(pastImage ? 256 + 91 : 258, length);
          const int start = stale ? band.end - length : band.low;
          const int named = namesLast ? start + length - 1 : start;
          std::vector<EncodedBlock> blocks;
          LoopingCodes maker;
          lead(maker, start).loop(length);
          if (stale) {
            blocks.push_back(maker.block());
            LoopingCodes walker;
            lead(walker, band.low);
            blocks.push_back(walker.naming(named, walker.nextEntry() + kWalks).block());
          } else {
            blocks.push_back(maker.naming(named, maker.nextEntry() + kWalks).block());
          }
          LoopingCodes after;
          after.run(std::max(91, band.low - 256));
          blocks.push_back(after.naming(named, after.nextEntry() + kWalks).block());
          // Within the image the first walk of the loop fails; past it
          // nothing is stored, so the loops are only counted.
          EXPECT_EQ(decodesAsTheReference(blocks, label), !pastImage) << label;
        }
      }
    }
  }
}

// Chains through entries an earlier block left, and the hostile shapes
// that the benchmarks and the fuzz seeds use, each run twice in turn.
TEST(BlockDecoderAgainstReference, StaleChainsAndHostileShapes) {
  const EncodedBlock longRun = LoopingCodes().run(3840).block();
  EXPECT_FALSE(decodesAsTheReference({longRun, LoopingCodes().run(1024 - 256).naming(2000).block()},
                                     "long stale run named at its middle"));
  // Naming the run's end loops through the entry just re-pointed.
  EXPECT_TRUE(
      decodesAsTheReference({longRun, LoopingCodes().bytes(2048 - 256).naming(4095).block()},
                            "long stale run named within the image"));
  for (const testing::HostileShape& shape : testing::hostileShapes()) {
    std::vector<EncodedBlock> blocks = shape.blocks;
    blocks.insert(blocks.end(), shape.blocks.begin(), shape.blocks.end());
    EXPECT_FALSE(decodesAsTheReference(blocks, shape.name)) << shape.name;
  }
}

}  // namespace
}  // namespace debundle
