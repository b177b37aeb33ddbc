#include "platform/posix_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/failure_matchers.h"
#include "support/host_file_test.h"

namespace debundle {
namespace {

// Each test runs in its own temporary folder.
using PosixHostTest = testing::HostFileTest<PosixHost>;

TEST_F(PosixHostTest, FindsNamesCaseInsensitivelyPreferringTheExactOne) {
  folder.write("walls.bnd", {1});
  folder.write("Walls.bnd", {2});
  EXPECT_EQ(findEntry(".", "WALLS.BND"), "Walls.bnd");  // first in byte order
  folder.write("WALLS.BND", {3});
  EXPECT_EQ(findEntry(".", "WALLS.BND"), "WALLS.BND");
  EXPECT_EQ(findEntry(".", "BOARDS.BND"), std::nullopt);
}

TEST_F(PosixHostTest, OpensAnArchiveWhateverItsCase) {
  std::filesystem::create_directory(folder / "Sub");
  folder.write("Sub/data.bnd", {7, 8});
  file.open("sub\\DATA.bnd", FileAccess::ReadExisting);
  EXPECT_EQ(file.readInt16(), 0x0807);
}

TEST_F(PosixHostTest, ReplacesAnExistingOutputOfAnyCase) {
  folder.write("1.gif", {1, 2, 3, 4, 5, 6, 7, 8});
  file.open("1.gif", FileAccess::WriteReplacing);
  file.write(ByteBuffer::ofText("ab"));
  file.close();
  EXPECT_EQ(folder.read("1.gif"), (Bytes{'a', 'b'}));
  file.open("new.wav", FileAccess::WriteReplacing);  // created with the upper-case name
  file.close();
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"1.gif", "NEW.WAV"}));
}

TEST_F(PosixHostTest, RefusalsMapOntoFailures) {
  folder.write("LOCKED.DAT", {9});
  std::filesystem::permissions(folder / "LOCKED.DAT", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read);
  std::filesystem::create_directory(folder / "DIR.DAT");
  EXPECT_FAILS_WITH(file.open("LOCKED.DAT", FileAccess::WriteReplacing), "Path/File access error");
  EXPECT_EQ(folder.read("LOCKED.DAT"), Bytes{9});
  file.open("locked.dat", FileAccess::ReadExisting);  // a read-only file still reads
  EXPECT_EQ(file.readInt16(), 9);
  file.close();
  EXPECT_FAILS_WITH(file.open("DIR.DAT", FileAccess::WriteReplacing), "Path/File access error");
  // A folder opens for reading on POSIX, yet is no archive to read.
  EXPECT_FAILS_WITH(file.open("DIR.DAT", FileAccess::ReadExisting), "Path/File access error");
  EXPECT_FALSE(file.isOpen());
  EXPECT_FAILS_WITH(file.open("MISSING.BND", FileAccess::ReadExisting), "File not found");
  EXPECT_FAILS_WITH(file.open("NODIR/X.DAT", FileAccess::WriteReplacing), "Path not found");
  EXPECT_FAILS_WITH(file.open("C:X.DAT", FileAccess::WriteReplacing), "Device unavailable");
  EXPECT_FAILS_WITH(file.open(std::string(300, 'A'), FileAccess::WriteReplacing), "Bad file name");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DIR.DAT", "LOCKED.DAT"}));
}

TEST_F(PosixHostTest, FullDiskIsDiskFull) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  std::filesystem::create_symlink("/dev/full", folder / "FULL.DAT");
  file.open("FULL.DAT", FileAccess::WriteReplacing);
  EXPECT_FAILS_WITH(file.write(ByteBuffer::ofText("x")), "Disk full");
}

TEST(ErrnoMapping, SystemErrorsBecomeTheirFailures) {
  const std::pair<int, const char*> cases[] = {
      {ENOSPC, "Disk full"},
      {EROFS, "Permission denied"},
      {EACCES, "Path/File access error"},
      {EPERM, "Path/File access error"},
      {EISDIR, "Path/File access error"},
      {EMFILE, "Path/File access error"},
      {ENFILE, "Path/File access error"},
      {ENOENT, "Path not found"},
      {ENAMETOOLONG, "Bad file name"},
      {EIO, "Device I/O error"},
      {EBADMSG, "Path/File access error"},
  };
  for (const auto& [error, message] : cases) {
    EXPECT_EQ(failureMessage(failureForErrno(error)), message) << error;
  }
}

}  // namespace
}  // namespace debundle
