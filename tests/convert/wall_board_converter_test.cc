/*
 * Checks the conversion of WALLS.BND and BOARDS.BND into plain images of 4096 bytes each. A block
 * is a two-byte W followed by a code stream, and a table of two-byte lengths tells how long the
 * streams are. Blocks are decoded in order into an image that keeps its bytes from one block to
 * the next, so a short or damaged archive affects later images too.
 */
#include "convert/wall_board_converter.h"

#include <gtest/gtest.h>

#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

TEST(WallBoardConverter, BoardsDecodeBlockAfterBlock) {
  ConversionRun run;
  run.host.addFile("BOARDS.BND", wallBoardArchive({}, stripedBlocks(60)));
  EXPECT_EQ(run.run(convertBoards), std::nullopt);
  EXPECT_EQ(run.host.bytesOf("BOARDS.DAT"), stripedImages(60));
  EXPECT_EQ(run.host.output, "Generating BOARDS.DAT...");
  EXPECT_EQ(run.host.openCount(), 0);
}

TEST(WallBoardConverter, WallsKeepTheHeaderAndPadItTo1024) {
  ConversionRun run;
  Bytes header(448);
  // Setting the low bit keeps all header bytes nonzero, so they cannot be mistaken for the zero
  // padding after them.
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(i | 1);
  Bytes archive = wallBoardArchive(header, stripedBlocks(448));
  appendText(archive, "ignored trailing bytes");
  run.host.addFile("WALLS.BND", archive);
  EXPECT_EQ(run.run(convertWalls), std::nullopt);
  Bytes expected = header;
  expected.resize(1024, 0);
  const Bytes all = stripedImages(448);
  expected.insert(expected.end(), all.begin(), all.end());
  // 1024 header bytes and 448 images of 4096 bytes make 1,836,032.
  EXPECT_EQ(run.host.bytesOf("WALLS.DAT").size(), 1836032u);
  EXPECT_EQ(run.host.bytesOf("WALLS.DAT"), expected);
  EXPECT_EQ(run.host.output, "Generating WALLS.DAT...");
}

TEST(WallBoardConverter, ArchiveShorterThanItsLayoutReadsZeros) {
  ConversionRun run;
  Bytes archive = wallBoardArchive({}, stripedBlocks(60));
  // The length table takes 60 * 2 = 120 bytes, and 2 more hold block 0's W.
  const std::size_t firstBlocks = 120 + 2 + stripedBlocks(1)[0].stream.size();
  archive.resize(firstBlocks);  // only block 0 is there
  run.host.addFile("BOARDS.BND", archive);
  EXPECT_EQ(run.run(convertBoards), std::nullopt);
  const Bytes& boards = run.host.bytesOf("BOARDS.DAT");
  ASSERT_EQ(boards.size(), 245760u);
  Bytes expected = stripedImage(0);
  for (int j = 1; j < 60; ++j) {
    // A block read as zeros changes one byte of the image before it, so the expected image starts
    // as a copy of that one.
    Bytes next = expected.size() >= 4096 ? Bytes(expected.end() - 4096, expected.end()) : Bytes();
    next[0] = 0;  // W = 0 and a stream of zeros: the one byte 0, the rest kept
    expected.insert(expected.end(), next.begin(), next.end());
  }
  EXPECT_EQ(boards, expected);

  ConversionRun empty;  // the length table too lies past the end: every block is 0x20
  empty.host.addFile("BOARDS.BND", {});
  EXPECT_EQ(empty.run(convertBoards), std::nullopt);
  Bytes spaces(4096, 0);
  spaces[0] = 0x20;
  for (int j = 0; j < 60; ++j) {
    EXPECT_TRUE(std::equal(spaces.begin(), spaces.end(),
                           empty.host.bytesOf("BOARDS.DAT").begin() + j * 4096))
        << j;
  }
}

TEST(WallBoardConverter, FailingBlockKeepsTheBlocksBeforeIt) {
  for (const bool negativeLength : {true, false}) {
    ConversionRun run;
    std::vector<EncodedBlock> encoded = stripedBlocks(60);
    Bytes archive = wallBoardArchive({}, encoded);
    // Finds where block 3 starts: after the 120-byte table and the W and stream of blocks 0 to 2.
    std::size_t third = 120;
    for (int j = 0; j < 3; ++j) third += 2 + encoded[static_cast<std::size_t>(j)].stream.size();
    if (negativeLength) {
      encodeInt16(&archive[2 * 3], -1);  // block 3's length entry
    } else {
      encodeInt16(&archive[third], 4096);  // block 3's W
    }
    run.host.addFile("BOARDS.BND", archive);
    EXPECT_EQ(run.run(convertBoards), "Illegal function call");
    // Either damage stops the run at block 3, and the three images already written stay.
    EXPECT_EQ(run.host.bytesOf("BOARDS.DAT"), stripedImages(3));
  }
}

}  // namespace
}  // namespace debundle
