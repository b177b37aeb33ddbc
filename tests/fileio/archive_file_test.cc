/*
 * Checks how ArchiveFile opens, positions, reads, writes and closes, against a MemoryHost that
 * keeps its files in memory. Positions count from 1, and a fresh fixture gives each test a
 * DATA.BIN whose byte at position p has the value p, so a value read also tells where it was read.
 * A test opens the handle first, and results are then checked through the handle or in the host's
 * own files.
 */
#include "fileio/archive_file.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/memory_host.h"
#include "support/failure_matchers.h"

namespace debundle {
namespace {

// Values wrap after 255, since the counter is itself a byte.
std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

std::vector<std::uint8_t> bytesOf(const ByteBuffer& buffer) {
  return {buffer.bytes().begin(), buffer.bytes().end()};
}

class ArchiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override { host.addFile("DATA.BIN", counting(100, 1)); }
  // Must stay declared before file: members are built in declaration order, and file is built from
  // host.
  MemoryHost host;
  ArchiveFile file{host};
};

TEST_F(ArchiveFileTest, ReadsPastTheEndAsZeros) {
  file.open("data.bin", FileAccess::ReadExisting);
  ByteBuffer buffer = zeros(10);
  file.readAt(95, buffer);  // the last 5 bytes, then 5 zeros
  // Positions 95 to 100 supply six bytes; the other four of the ten are zeros.
  EXPECT_EQ(bytesOf(buffer), (std::vector<std::uint8_t>{95, 96, 97, 98, 99, 100, 0, 0, 0, 0}));
  // Filled with x so that the zeros expected below can only come from the read.
  ByteBuffer more = ByteBuffer::ofText("xxx");
  file.read(more);  // at the end: only zeros, and the position stays at 100
  EXPECT_EQ(bytesOf(more), (std::vector<std::uint8_t>{0, 0, 0}));
  file.seek(100);
  EXPECT_EQ(file.readInt16(), 100);  // one byte left: it is the low byte
  EXPECT_EQ(file.readInt32(), 0);
}

TEST_F(ArchiveFileTest, KeepsItsPositionAcrossLengthAndEmptyTransfers) {
  file.open("DATA.BIN", FileAccess::ReadExisting);
  ByteBuffer first = zeros(2);
  file.read(first);
  EXPECT_EQ(file.length(), 100);
  ByteBuffer empty;
  file.readAt(50, empty);  // an empty buffer does not move the position
  // The first read took positions 1 and 2, so this takes 3 and 4, low byte first: 3 + 4 * 256 =
  // 1027.
  EXPECT_EQ(file.readInt16(), 3 | (4 << 8));
  file.readAt(1, first);
  EXPECT_EQ(bytesOf(first), (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(ArchiveFileTest, RefusesPositionsBelowOne) {
  file.open("DATA.BIN", FileAccess::ReadExisting);
  ByteBuffer empty;
  // The position is checked even when there is nothing to transfer.
  EXPECT_FAILS_WITH(file.readAt(0, empty), "Bad record number");
  EXPECT_FAILS_WITH(file.seek(0), "Bad record number");
  EXPECT_FAILS_WITH(file.seek(-5), "Bad record number");
}

TEST_F(ArchiveFileTest, OutputsAreReplacedAndWrittenAtThePosition) {
  file.open("data.bin", FileAccess::WriteReplacing);
  EXPECT_EQ(file.length(), 0);
  file.write(ByteBuffer::ofText("abcdef"));
  file.write(ByteBuffer());
  file.seek(3);
  // Overwrites c and d only; e and f stay, as writing inside a file does not cut it off.
  file.write(ByteBuffer::ofText("XY"));
  file.close();
  EXPECT_EQ(host.bytesOf("DATA.BIN"), (std::vector<std::uint8_t>{'a', 'b', 'X', 'Y', 'e', 'f'}));
}

TEST_F(ArchiveFileTest, ShortWriteIsDiskFullAndClosesTheHandle) {
  file.open("NEW.DAT", FileAccess::WriteReplacing);
  host.spaceLeft = 4;
  EXPECT_FAILS_WITH(file.write(ByteBuffer::ofText("abcdef")), "Disk full");
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(host.bytesOf("NEW.DAT"), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
}

TEST_F(ArchiveFileTest, HandleStates) {
  file.close();  // closing a closed handle does nothing
  ByteBuffer buffer = zeros(1);
  EXPECT_FAILS_WITH(file.read(buffer), "Bad file name or number");
  EXPECT_FAILS_WITH(file.length(), "Bad file name or number");
  EXPECT_FAILS_WITH(file.open("missing.bnd", FileAccess::ReadExisting), "File not found");
  // A failed open for reading must not create the file.
  EXPECT_EQ(host.files.count("MISSING.BND"), 0u);
  file.open("DATA.BIN", FileAccess::ReadExisting);
  EXPECT_FAILS_WITH(file.open("DATA.BIN", FileAccess::ReadExisting), "File already open");
  file.close();
  file.open("DATA.BIN", FileAccess::ReadExisting);  // a closed handle opens again
  EXPECT_TRUE(file.isOpen());
}

}  // namespace
}  // namespace debundle
