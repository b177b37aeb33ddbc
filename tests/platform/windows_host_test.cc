#include "platform/windows_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "fileio/archive_file.h"
#include "support/failure_matchers.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using testing::TempDir;

// Runs each test inside its own temporary folder, as the program runs in
// the folder that holds the archives.
class WindowsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  TempDir folder;
  std::filesystem::path previous;
  WindowsHost host;
  ArchiveFile file{host};
};

TEST_F(WindowsHostTest, ReadsAnArchiveAndReplacesAnOutput) {
  folder.write("walls.bnd", {1, 2});
  folder.write("WALLS.DAT", Bytes(10, 'x'));
  file.open("WALLS.BND", FileAccess::ReadExisting);
  EXPECT_EQ(file.readInt16(), 0x0201);
  file.close();
  file.open("walls.dat", FileAccess::WriteReplacing);
  file.write(ByteBuffer::ofText("new"));
  file.close();
  EXPECT_EQ(folder.read("WALLS.DAT"), (Bytes{'n', 'e', 'w'}));
}

TEST_F(WindowsHostTest, RefusalsMapOntoFailures) {
  folder.write("LOCKED.DAT", {9});
  std::filesystem::permissions(folder.path() / "LOCKED.DAT", std::filesystem::perms::owner_read);
  std::filesystem::create_directory(folder.path() / "DIR.DAT");
  EXPECT_FAILS_WITH(file.open("LOCKED.DAT", FileAccess::WriteReplacing), "Path/File access error");
  EXPECT_EQ(folder.read("LOCKED.DAT"), Bytes{9});
  EXPECT_FAILS_WITH(file.open("DIR.DAT", FileAccess::WriteReplacing), "Path/File access error");
  EXPECT_FAILS_WITH(file.open("DIR.DAT", FileAccess::ReadExisting), "Path/File access error");
  EXPECT_FAILS_WITH(file.open("MISSING.BND", FileAccess::ReadExisting), "File not found");
  EXPECT_FAILS_WITH(file.open("NODIR/X.DAT", FileAccess::WriteReplacing), "Path not found");
  std::filesystem::permissions(folder.path() / "LOCKED.DAT", std::filesystem::perms::owner_all);
}

TEST(WindowsPath, DriveRootAndSeparators) {
  EXPECT_EQ(windowsPath({'C', true, {"GAME", "WALLS.BND"}}), "C:\\GAME\\WALLS.BND");
  EXPECT_EQ(windowsPath({0, false, {"SUB", "..", "X.DAT"}}), "SUB\\..\\X.DAT");
}

TEST(WindowsErrors, SystemErrorsBecomeTheirFailures) {
  const struct {
    DWORD error;
    FailureCode failure;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, FailureCode::FileNotFound},
      {ERROR_PATH_NOT_FOUND, FailureCode::PathNotFound},
      {ERROR_SHARING_VIOLATION, FailureCode::PermissionDenied},
      {ERROR_LOCK_VIOLATION, FailureCode::PermissionDenied},
      {ERROR_WRITE_PROTECT, FailureCode::PermissionDenied},
      {ERROR_DISK_FULL, FailureCode::DiskFull},
      {ERROR_NOT_READY, FailureCode::DiskNotReady},
      {ERROR_ACCESS_DENIED, FailureCode::PathFileAccessError},
      {ERROR_GEN_FAILURE, FailureCode::PathFileAccessError},  // anything else
  };
  for (const auto& c : cases) EXPECT_EQ(failureForWindowsError(c.error), c.failure) << c.error;
}

}  // namespace
}  // namespace debundle
