#include "convert/picture_extractor.h"

#include <gtest/gtest.h>

#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// Bytes whose value tells their offset apart well enough to catch a piece
// taken from the wrong place.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

Bytes withSignature(Bytes::const_iterator from, std::size_t size) {
  Bytes picture(from, from + static_cast<std::ptrdiff_t>(size));
  const std::string_view signature = "GIF87a";
  std::copy(signature.begin(), signature.end(), picture.begin());
  return picture;
}

TEST(PictureExtractor, CutsThreePicturesAtFixedSizes) {
  for (const std::size_t archiveSize : {106940u, 120000u}) {  // any excess is ignored
    ConversionRun run;
    const Bytes archive = pattern(archiveSize);
    run.host.addFile("TANVO.BND", archive);
    EXPECT_EQ(run.run(extractPictures), std::nullopt);
    EXPECT_EQ(run.host.bytesOf("1.GIF"), withSignature(archive.begin(), 7649));
    EXPECT_EQ(run.host.bytesOf("2.GIF"), withSignature(archive.begin() + 7649, 8258));
    EXPECT_EQ(run.host.bytesOf("3.GIF"), withSignature(archive.begin() + 15907, 91033));
    EXPECT_EQ(run.host.output, "");  // no line of its own
    EXPECT_EQ(run.host.openCount(), 0);
  }
}

TEST(PictureExtractor, ShortArchiveGivesFullSizedPicturesWithZeros) {
  ConversionRun run;
  const Bytes archive = pattern(20000);
  run.host.addFile("TANVO.BND", archive);
  EXPECT_EQ(run.run(extractPictures), std::nullopt);
  Bytes expected = withSignature(archive.begin() + 15907, 20000 - 15907);
  expected.resize(91033, 0);  // 86,940 zero bytes after archive byte 19,999
  EXPECT_EQ(run.host.bytesOf("3.GIF"), expected);
  EXPECT_EQ(run.host.bytesOf("1.GIF"), withSignature(archive.begin(), 7649));
}

}  // namespace
}  // namespace debundle
