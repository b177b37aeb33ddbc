/*
 * Checks how name lookup, opening, writing and seeking behave when an ArchiveFile works on real
 * files of a POSIX system. The fixture supplies a temporary folder and a file object that opens
 * names relative to it. Tests fill the folder directly and read it back directly, so they see what
 * really changed on disk. The one file object is reused within a test, so a successful open is
 * closed before the next. Refusals are matched by message, and the last test checks the errno
 * mapping without touching the disk.
 */
#include "platform/posix_host.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/host_file_test.h"

namespace debundle {
namespace {

namespace fs = std::filesystem;
using testing::textBytes;

// Each test runs in its own temporary folder.
using PosixHostTest = testing::HostFileTest<PosixHost>;

// The names differ only in case, so this needs a case-sensitive file system. 'W' (0x57) sorts
// before 'w' (0x77), which makes "Walls.bnd" the choice until the exact name exists.
TEST_F(PosixHostTest, FindsNamesCaseInsensitivelyPreferringTheExactOne) {
  folder.write("walls.bnd", {1});
  folder.write("Walls.bnd", {2});
  EXPECT_EQ(findEntry(".", "WALLS.BND"), "Walls.bnd");  // first in byte order
  folder.write("WALLS.BND", {3});
  EXPECT_EQ(findEntry(".", "WALLS.BND"), "WALLS.BND");
  EXPECT_EQ(findEntry(".", "BOARDS.BND"), std::nullopt);
}

// Both the folder and the file are stored in another case than the parsed name, so the lookup has
// to work for every component, not just the last.
TEST_F(PosixHostTest, OpensAnArchiveWhateverItsCase) {
  std::filesystem::create_directory(folder / "Sub");
  folder.write("Sub/data.bnd", {7, 8});
  file.open("sub\\DATA.bnd", FileAccess::ReadExisting);
  EXPECT_EQ(file.readInt16(), 0x0807);
}

// An existing file keeps the spelling it has on disk, while a new one gets the folded name. Two
// bytes replace eight, so nothing of the old content may remain after them.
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
  // The refusal must come before anything is removed or truncated.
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
  // A drive letter has no counterpart on this host, so the name parses but cannot be opened.
  EXPECT_FAILS_WITH(file.open("C:X.DAT", FileAccess::WriteReplacing), "Device unavailable");
  // 300 characters are more than the 255 bytes a name may usually have here; the system's
  // ENAMETOOLONG becomes "Bad file name".
  EXPECT_FAILS_WITH(file.open(std::string(300, 'A'), FileAccess::WriteReplacing), "Bad file name");
  // No refused open may leave a new entry behind.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DIR.DAT", "LOCKED.DAT"}));
}

TEST_F(PosixHostTest, FullDiskIsDiskFull) {
  // A file size limit stands for the full disk: writes past it fail.
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered. A process without privileges could not raise a lowered hard
  // limit again.
  const rlimit small{4, saved.rlim_max};
  // By default SIGXFSZ ends the process; ignored, it lets the write report an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  file.open("FULL.DAT", FileAccess::WriteReplacing);
  EXPECT_FAILS_WITH(file.write(ByteBuffer::ofText("abcdef")), "Disk full");
  // Limit and signal handler belong to the whole process, so both are put back before other tests
  // write files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  // Four of the six bytes fitted under the limit and stay in the file.
  EXPECT_EQ(folder.read("FULL.DAT"), (Bytes{'a', 'b', 'c', 'd'}));
}

// Whatever stands at an output's name is replaced by a new file; nothing
// is written through it, and nothing outside the folder changes.
TEST_F(PosixHostTest, AnOutputIsANewFileWhateverStoodAtItsName) {
  testing::TempDir outside;
  outside.write("TARGET", textBytes("outside"));
  const fs::path target = outside / "TARGET";
  const struct {
    const char* what;
    std::function<int(const fs::path&)> make;  // 0, or the errno that stops it
  } cases[] = {
      {"a symbolic link to a file outside",
       [&](const fs::path& at) { return symlink(target.c_str(), at.c_str()) == 0 ? 0 : errno; }},
      {"a link that leads nowhere",
       [&](const fs::path& at) {
         // The target does not exist. Writing through the link would create NEW, which the check
         // of the outside folder's names would show.
         return symlink((outside / "NEW").c_str(), at.c_str()) == 0 ? 0 : errno;
       }},
      {"a hard link to a file outside",
       [&](const fs::path& at) { return link(target.c_str(), at.c_str()) == 0 ? 0 : errno; }},
      {"a FIFO", [](const fs::path& at) { return mkfifo(at.c_str(), 0666) == 0 ? 0 : errno; }},
      {"a socket",
       [](const fs::path& at) { return mknod(at.c_str(), S_IFSOCK | 0666, 0) == 0 ? 0 : errno; }},
      {"a device",
       [](const fs::path& at) {
         return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? 0 : errno;  // null
       }},
      {"a device reached through a link",
       [](const fs::path& at) { return symlink("/dev/null", at.c_str()) == 0 ? 0 : errno; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path output = folder / "OUT.DAT";
    // Making a device node usually needs a privilege, so a row stopped by EPERM is passed over;
    // any other error fails the test.
    if (const int error = c.make(output); error != 0) {
      EXPECT_EQ(error, EPERM) << "only a device may need a privilege";
      continue;
    }
    file.open("out.dat", FileAccess::WriteReplacing);
    file.write(ByteBuffer::ofText("new"));
    file.close();
    // symlink_status looks at the entry itself. Following links would let a link to a regular file
    // pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output)));
    // One link means that the output shares its file with no other name, inside or outside the
    // folder.
    EXPECT_EQ(fs::hard_link_count(output), 1u);
    EXPECT_EQ(folder.read("OUT.DAT"), textBytes("new"));
    EXPECT_EQ(outside.names(), std::vector<std::string>{"TARGET"});
    EXPECT_EQ(outside.read("TARGET"), textBytes("outside"));
    // The name must be free again, or making the next row's entry would fail with EEXIST.
    fs::remove(output);
  }
}

// The archive is recognised by the file reached, not by its name: directly, through one link,
// through a chain of two, and through a hard link.
TEST_F(PosixHostTest, AnOutputThatIsTheOpenArchiveIsRefused) {
  folder.write("STORY.BND", textBytes("archive"));
  fs::create_symlink("STORY.BND", folder / "LINKED.DAT");
  fs::create_symlink("LINKED.DAT", folder / "TWICE.DAT");
  fs::create_hard_link(folder / "STORY.BND", folder / "HARD.DAT");
  ArchiveFile archive{host};
  archive.open("story.bnd", FileAccess::ReadExisting);
  for (const char* name : {"STORY.BND", "LINKED.DAT", "TWICE.DAT", "HARD.DAT"}) {
    EXPECT_FAILS_WITH(file.open(name, FileAccess::WriteReplacing), "Path/File access error");
  }
  EXPECT_EQ(folder.read("STORY.BND"), textBytes("archive"));
  // The refused opens must leave the links themselves in place; a hard link count of 2 shows that
  // HARD.DAT still shares the archive's file.
  EXPECT_TRUE(fs::is_symlink(folder / "LINKED.DAT"));
  EXPECT_EQ(fs::hard_link_count(folder / "HARD.DAT"), 2u);
  archive.close();
  file.open("HARD.DAT", FileAccess::WriteReplacing);  // closed, it is a link like any other
  file.close();
  // Replacing HARD.DAT gave that name a new file, so the bytes under STORY.BND are unchanged.
  EXPECT_EQ(folder.read("STORY.BND"), textBytes("archive"));
}

TEST_F(PosixHostTest, AnArchiveIsARegularFile) {
  // Nothing writes to this FIFO, so an ordinary blocking open for reading would wait forever; the
  // test also shows that the refusal comes promptly.
  ASSERT_EQ(mkfifo((folder / "FIFO.BND").c_str(), 0666), 0);
  ASSERT_EQ(mknod((folder / "SOCKET.BND").c_str(), S_IFSOCK | 0666, 0), 0);
  fs::create_symlink("/dev/zero", folder / "ZERO.BND");
  for (const char* name : {"FIFO.BND", "SOCKET.BND", "ZERO.BND"}) {
    EXPECT_FAILS_WITH(file.open(name, FileAccess::ReadExisting), "Path/File access error");
    EXPECT_FALSE(file.isOpen());
  }
  folder.write("REAL.BND", {5});
  fs::create_symlink("REAL.BND", folder / "LINK.BND");
  file.open("LINK.BND", FileAccess::ReadExisting);  // a link to a file reads the file
  EXPECT_EQ(file.readInt16(), 5);
}

TEST_F(PosixHostTest, PositionsAndSizesPast4GiB) {
  // 4294967306 bytes. Cut to 32 bits the length would read as 10.
  constexpr std::int64_t kSize = (std::int64_t{1} << 32) + 10;
  folder.write("HUGE.BND", {});
  fs::resize_file(folder / "HUGE.BND", static_cast<std::uintmax_t>(kSize));  // sparse
  {
    // Opening for both reading and writing keeps the size set above; writing alone would truncate
    // the file. The block closes the stream, so the bytes are on file before the archive is
    // opened.
    std::fstream patch(folder / "HUGE.BND", std::ios::in | std::ios::out | std::ios::binary);
    patch.seekp(kSize - 2);
    patch.write("\x34\x12", 2);
  }
  file.open("HUGE.BND", FileAccess::ReadExisting);
  EXPECT_EQ(file.length(), kSize);
  // Positions count from one: kSize - 1 is offset kSize - 2, where the patch wrote its two bytes.
  file.seek(kSize - 1);
  EXPECT_EQ(file.readInt16(), 0x1234);
  // Offset 2147483648 is one more than a signed 32-bit value can hold. It lies in the unwritten
  // part, which reads as zeros.
  file.seek((std::int64_t{1} << 31) + 1);  // past 2 GiB
  EXPECT_EQ(file.readInt32(), 0);
}

// ENOENT maps to "Path not found", although opening a missing archive reports "File not found";
// that message does not come from this mapping.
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
