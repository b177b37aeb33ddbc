/*
 * Checks the Windows host on real files and then its conversions alone: file name bytes to wide
 * characters, console events to keys, parsed paths to text, and system errors to failures. The
 * file tests use a temporary folder and one file object from the fixture, and read the folder back
 * directly to see what changed. Links need support from the file system and sometimes a privilege,
 * so where one cannot be made the case is passed over with the system's error number. The
 * conversion tests need no files.
 */
#include "platform/windows_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>

#include "support/failure_matchers.h"
#include "support/host_file_test.h"

namespace debundle {
namespace {

// Each test runs in its own temporary folder.
using WindowsHostTest = testing::HostFileTest<WindowsHost>;

// Names are given in another case than on disk and still reach the same files. Three bytes replace
// ten, so no old 'x' may be left after "new".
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
  // Without write permission the file gets the read-only attribute, which is what makes the
  // replacing open fail.
  std::filesystem::permissions(folder.path() / "LOCKED.DAT", std::filesystem::perms::owner_read);
  std::filesystem::create_directory(folder.path() / "DIR.DAT");
  EXPECT_FAILS_WITH(file.open("LOCKED.DAT", FileAccess::WriteReplacing), "Path/File access error");
  EXPECT_EQ(folder.read("LOCKED.DAT"), Bytes{9});
  EXPECT_FAILS_WITH(file.open("DIR.DAT", FileAccess::WriteReplacing), "Path/File access error");
  EXPECT_FAILS_WITH(file.open("DIR.DAT", FileAccess::ReadExisting), "Path/File access error");
  EXPECT_FAILS_WITH(file.open("MISSING.BND", FileAccess::ReadExisting), "File not found");
  EXPECT_FAILS_WITH(file.open("NODIR/X.DAT", FileAccess::WriteReplacing), "Path not found");
  // Windows does not delete a read-only file, so the attribute is cleared for the temporary folder
  // to be removed.
  std::filesystem::permissions(folder.path() / "LOCKED.DAT", std::filesystem::perms::owner_all);
}

// Whatever stands at an output's name is replaced by a new file; nothing
// is written through it, and nothing outside the folder changes.
TEST_F(WindowsHostTest, AnOutputIsANewFileWhateverStoodAtItsName) {
  // A second folder holds the link's target, so a write that went through the link would show up
  // there.
  testing::TempDir outside;
  outside.write("TARGET", {'o', 'l', 'd'});
  const std::wstring target = (outside.path() / "TARGET").wstring();
  const std::wstring output = (folder.path() / "OUT.DAT").wstring();
  // Both Windows calls take the new name first and the existing file second, the reverse of
  // symlink and link on POSIX.
  const struct {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"a hard link",
       [&] { return CreateHardLinkW(output.c_str(), target.c_str(), nullptr) != 0; }},
      {"a symbolic link",
       [&] { return CreateSymbolicLinkW(output.c_str(), target.c_str(), 0) != 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Creating a symbolic link may need a privilege, and not all file systems have hard links.
    // Such a row is reported and skipped, not failed.
    if (!c.make()) {
      std::cout << "no " << c.what << " here: error " << GetLastError() << '\n';
      continue;
    }
    file.open("out.dat", FileAccess::WriteReplacing);
    file.write(ByteBuffer::ofText("new"));
    file.close();
    EXPECT_EQ(folder.read("OUT.DAT"), (Bytes{'n', 'e', 'w'}));
    // A count of 1 shows that the output no longer shares its file with TARGET.
    EXPECT_EQ(std::filesystem::hard_link_count(folder.path() / "OUT.DAT"), 1u);
    EXPECT_EQ(outside.read("TARGET"), (Bytes{'o', 'l', 'd'}));
    // Frees the name, since the next row cannot create its link where an entry exists.
    std::filesystem::remove(folder.path() / "OUT.DAT");
  }
}

// The archive stays open during both attempts. HARD.DAT is another name for the same file, so
// comparing names alone would not catch it.
TEST_F(WindowsHostTest, AnOutputThatIsTheOpenArchiveIsRefused) {
  folder.write("STORY.BND", {'a', 'r', 'c'});
  const std::wstring archiveName = (folder.path() / "STORY.BND").wstring();
  const std::wstring hard = (folder.path() / "HARD.DAT").wstring();
  if (!CreateHardLinkW(hard.c_str(), archiveName.c_str(), nullptr)) {
    GTEST_SKIP() << "no hard links here: error " << GetLastError();
  }
  ArchiveFile archive{host};
  archive.open("story.bnd", FileAccess::ReadExisting);
  EXPECT_FAILS_WITH(file.open("HARD.DAT", FileAccess::WriteReplacing), "Path/File access error");
  EXPECT_FAILS_WITH(file.open("STORY.BND", FileAccess::WriteReplacing), "Path/File access error");
  EXPECT_EQ(folder.read("STORY.BND"), (Bytes{'a', 'r', 'c'}));
  // Replacing starts from the existing entry, so the check makes sure that the refused open did
  // not remove the name.
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "HARD.DAT"));  // Wine counts no links
}

TEST(WindowsFileNames, BytesAbove127AreCodePage437) {
  const struct {
    const char* bytes;
    const wchar_t* wide;
  } cases[] = {
      {"WALLS.DAT", L"WALLS.DAT"},    // ASCII as it is
      {"\x80\x87", L"\u00C7\u00E7"},  // C cedilla, c cedilla
      {"\x82.TUN", L"\u00E9.TUN"},    // e acute
      {"COM\xFD", L"COM\u00B2"},      // the one superscript digit
      {"\xE1\xEA", L"\u00DF\u03A9"},  // sharp s, omega
      {"\xC2\xB9", L"\u252C\u2563"},  // UTF-8 bytes are two characters
      {"\xFF", L"\u00A0"},            // no-break space
  };
  for (const auto& c : cases) EXPECT_EQ(fileNameWide(c.bytes), c.wide) << c.bytes;
  std::set<std::wstring> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::wstring wide = fileNameWide(std::string(1, static_cast<char>(byte)));
    // Stops the test here on a wrong length, since the next check reads the first character.
    ASSERT_EQ(wide.size(), 1u);
    // None of the upper bytes may turn into an ASCII character, which could be a separator or a
    // drive colon.
    EXPECT_GE(wide[0], 0x80) << byte;
    seen.insert(wide);
  }
  // The loop covers 0x80 to 0xFF, 128 bytes; the set drops duplicates, so it reaches 128 only if
  // all the results differ.
  EXPECT_EQ(seen.size(), 128u);  // no two bytes become one character
}

TEST(WindowsKeys, EventsBecomeKeysAsOnDos) {
  using namespace std::string_literals;
  // An empty optional means that the event gives no key, as for a release or Shift alone. Keys
  // without a character become a zero byte and the scan code: F1 is 00 3B. Alt-X does the same
  // although it has a character, but AltGr, which arrives as right Alt with left Ctrl, gives its
  // character '@'. The s suffix keeps the leading zero byte; as a plain C string the expected key
  // would be empty.
  const struct {
    const char* what;
    bool down;
    unsigned virtualKey, scanCode;
    char character;
    unsigned long state;
    std::optional<std::string> key;
  } cases[] = {
      {"a digit", true, '5', 0x06, '5', 0, "5"},
      {"its release", false, '5', 0x06, '5', 0, std::nullopt},
      {"shift alone", true, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED, std::nullopt},
      {"ESC", true, VK_ESCAPE, 0x01, 0x1B, 0, "\x1b"},
      {"Ctrl-C", true, 'C', 0x2E, 0x03, LEFT_CTRL_PRESSED, "\x03"},
      {"cursor up", true, VK_UP, 0x48, 0, 0, "\0\x48"s},
      {"F1", true, VK_F1, 0x3B, 0, 0, "\0\x3b"s},
      {"Alt-X", true, 'X', 0x2D, 'x', LEFT_ALT_PRESSED, "\0\x2d"s},
      {"AltGr-Q", true, 'Q', 0x10, '@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, "@"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(consoleKey(c.down, c.virtualKey, c.scanCode, c.character, c.state), c.key) << c.what;
  }
}

// The braces give drive, root flag and components. Without drive and root the result stays
// relative, and ".." is passed on unresolved.
TEST(WindowsPath, DriveRootAndSeparators) {
  EXPECT_EQ(windowsPath({'C', true, {"GAME", "WALLS.BND"}}), "C:\\GAME\\WALLS.BND");
  EXPECT_EQ(windowsPath({0, false, {"SUB", "..", "X.DAT"}}), "SUB\\..\\X.DAT");
}

// A missing file and a missing folder have separate error numbers here. Sharing, locking and write
// protection share one failure, while read and write faults are kept apart.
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
      {ERROR_READ_FAULT, FailureCode::DeviceIoError},
      {ERROR_WRITE_FAULT, FailureCode::DeviceFault},
      {ERROR_OUT_OF_PAPER, FailureCode::OutOfPaper},
      {ERROR_ACCESS_DENIED, FailureCode::PathFileAccessError},
      {ERROR_GEN_FAILURE, FailureCode::PathFileAccessError},  // anything else
  };
  for (const auto& c : cases) EXPECT_EQ(failureForWindowsError(c.error), c.failure) << c.error;
}

}  // namespace
}  // namespace debundle
