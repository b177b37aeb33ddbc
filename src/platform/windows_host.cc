/*
 * Maps the host's console and file calls onto Win32. The input mode that disableBreakChecking
 * saves is kept in globals, because the console control handler must reach it without an object.
 * Open files are kept in files_, where a FileHandle is an index: openFile turns the path into a
 * wide name, opens it and records the file's identity, and reads and writes find the handle again
 * by that index. createOutput compares identities with this list before it deletes anything. A
 * Windows error while opening, reading, writing or sizing a file is turned into a FailureCode by
 * table and leaves through fail().
 */
#include "platform/windows_host.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace debundle {
namespace {

constexpr int kDefaultWidth = 80;
// Time for keys still on their way to reach the input buffer before it is flushed.
constexpr DWORD kPromptPauseMs = 150;

// The console input mode found at start, restored on every way out, also
// when the console window closes.
DWORD gSavedMode = 0;
// 1 while gSavedMode is the mode to go back to. It is exchanged atomically because Windows runs
// the control handler on a thread of its own.
volatile LONG gModeChanged = 0;

// Reading and clearing the flag in one step lets one caller restore the mode; a second call, or
// one when nothing was changed, does nothing.
void restoreConsoleMode() {
  if (InterlockedExchange(&gModeChanged, 0) != 0) {
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), gSavedMode);
  }
}

BOOL WINAPI restoreOnClose(DWORD) {
  restoreConsoleMode();
  return FALSE;  // the next handler ends the process
}

// GetConsoleMode fails for a file, a pipe and also the NUL device, which GetFileType would report
// as a character device like the console.
bool isConsole(DWORD which) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

constexpr std::pair<DWORD, FailureCode> kErrorFailures[] = {
    {ERROR_FILE_NOT_FOUND, FailureCode::FileNotFound},
    {ERROR_PATH_NOT_FOUND, FailureCode::PathNotFound},
    {ERROR_INVALID_DRIVE, FailureCode::PathNotFound},
    {ERROR_DIRECTORY, FailureCode::PathNotFound},
    {ERROR_ACCESS_DENIED, FailureCode::PathFileAccessError},
    {ERROR_TOO_MANY_OPEN_FILES, FailureCode::TooManyFiles},
    {ERROR_SHARING_VIOLATION, FailureCode::PermissionDenied},
    {ERROR_LOCK_VIOLATION, FailureCode::PermissionDenied},
    {ERROR_WRITE_PROTECT, FailureCode::PermissionDenied},
    {ERROR_DISK_FULL, FailureCode::DiskFull},
    {ERROR_HANDLE_DISK_FULL, FailureCode::DiskFull},
    {ERROR_NOT_READY, FailureCode::DiskNotReady},
    {ERROR_INVALID_NAME, FailureCode::BadFileName},
    {ERROR_FILENAME_EXCED_RANGE, FailureCode::BadFileName},
    {ERROR_BAD_UNIT, FailureCode::DeviceUnavailable},
    {ERROR_CRC, FailureCode::DeviceIoError},
    {ERROR_SECTOR_NOT_FOUND, FailureCode::DeviceIoError},
    {ERROR_READ_FAULT, FailureCode::DeviceIoError},
    {ERROR_WRITE_FAULT, FailureCode::DeviceFault},
    {ERROR_OUT_OF_PAPER, FailureCode::OutOfPaper},
};

// Must run straight after the failed call: another API call in between, even CloseHandle, may
// replace the last error.
[[noreturn]] void failWithLastError(const Where& where) {
  fail(failureForWindowsError(GetLastError()), where);
}

// The next key from console input events.
std::optional<std::string> readConsoleKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &record, 1, &read) || read == 0) return std::nullopt;
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (auto pressed = consoleKey(key.bKeyDown != 0, key.wVirtualKeyCode, key.wVirtualScanCode,
                                  key.uChar.AsciiChar, key.dwControlKeyState)) {
      return pressed;
    }
  }
}

// Sharing for delete also means that a file held open here does not block DeleteFileW, so
// createOutput has to ask isOpen first.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The characters that the bytes 128 to 255 show in code page 437.
constexpr std::array<wchar_t, 128> kCodePage437{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::optional<WindowsHost::FileIdentity> identityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return WindowsHost::FileIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The file at a name, the link itself with FILE_FLAG_OPEN_REPARSE_POINT;
// nothing when it cannot be opened (a link that leads nowhere).
std::optional<WindowsHost::FileIdentity> identityAt(const std::wstring& name, DWORD flags) {
  // Access 0 asks for no right to read or write the data, and FILE_FLAG_BACKUP_SEMANTICS lets a
  // folder be opened too.
  const HANDLE file = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = identityOf(file);
  CloseHandle(file);
  return identity;
}

// Splits a 64-bit offset as ReadFile and WriteFile want it: 0x100000005 becomes Offset 5 and
// OffsetHigh 1.
OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

// For example, F1 has no character and scan code 0x3B, so it gives NUL and 0x3B; Alt-A gives NUL
// and 0x1E although it has a character; AltGr with a key sets a Ctrl and an Alt bit, so its
// character is kept.
std::optional<std::string> consoleKey(bool down, unsigned virtualKey, unsigned scanCode,
                                      char character, unsigned long controlState) {
  // Keys that only change others (shift, control, alt, the locks) are no keys.
  constexpr std::array<unsigned, 8> kModifiers{VK_SHIFT,   VK_CONTROL, VK_MENU, VK_CAPITAL,
                                               VK_NUMLOCK, VK_SCROLL,  VK_LWIN, VK_RWIN};
  if (!down || std::find(kModifiers.begin(), kModifiers.end(), virtualKey) != kModifiers.end()) {
    return std::nullopt;
  }
  // Alt with a key, but not AltGr (which Windows reports as Ctrl and Alt),
  // is an extended key, as it was on DOS.
  const bool alt = (controlState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                   (controlState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  if (character != 0 && !alt) return std::string(1, character);
  return std::string{'\0', static_cast<char>(scanCode)};
}

FailureCode failureForWindowsError(unsigned long error) {
  for (const auto& [known, code] : kErrorFailures) {
    if (known == error) return code;
  }
  return FailureCode::PathFileAccessError;
}

std::wstring fileNameWide(std::string_view bytes) {
  std::wstring wide;
  for (const char c : bytes) {
    // The cast comes first because char may be signed. Byte 0x80 then takes entry 0, U+00C7, and
    // 0xFF takes entry 127, U+00A0.
    const auto byte = static_cast<unsigned char>(c);
    wide += byte < 0x80 ? static_cast<wchar_t>(byte) : kCodePage437[byte - 0x80];
  }
  return wide;
}

// Drive C, fromRoot and the components GAME and WALLS.BND give C:\GAME\WALLS.BND. Without fromRoot
// it is C:GAME\WALLS.BND, which Windows reads from the current folder of drive C.
std::string windowsPath(const HostPath& path) {
  std::string joined;
  if (path.drive != 0) joined = std::string{path.drive, ':'};
  if (path.fromRoot) joined += '\\';
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    joined += (i == 0 ? "" : "\\") + path.components[i];
  }
  return joined;
}

WindowsHost::WindowsHost() {
  SetConsoleCtrlHandler(restoreOnClose, TRUE);
}

bool WindowsHost::inputIsConsole() {
  return isConsole(STD_INPUT_HANDLE);
}

bool WindowsHost::outputIsConsole() {
  return isConsole(STD_OUTPUT_HANDLE);
}

int WindowsHost::consoleWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    // Both window edges are inclusive: 0 to 79 is 80 columns.
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return kDefaultWidth;
}

void WindowsHost::writeOutput(std::span<const std::uint8_t> bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // WriteFile may take only part of the bytes, so the rest goes round again. An error, or a call
  // that writes nothing, drops the rest silently; without the check for zero the loop might never
  // end.
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes = bytes.subspan(written);
  }
}

std::optional<std::string> WindowsHost::waitKey() {
  if (inputIsConsole()) return readConsoleKey();
  char byte;
  DWORD read = 0;
  // At the end of a file the read succeeds with 0 bytes, at a closed pipe it fails; both mean no
  // more keys.
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) || read == 0) {
    return std::nullopt;
  }
  return std::string(1, byte);
}

void WindowsHost::pauseAndDiscardKeys() {
  Sleep(kPromptPauseMs);
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

void WindowsHost::disableBreakChecking() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // With redirected input this fails before anything is changed, the flag stays 0, and
  // restoreBreakChecking has nothing to do.
  if (!GetConsoleMode(input, &gSavedMode)) return;
  // No line editing, no echo, and Ctrl-C arrives as the character 3.
  const DWORD raw = gSavedMode & ~(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  if (SetConsoleMode(input, raw)) InterlockedExchange(&gModeChanged, 1);
}

void WindowsHost::restoreBreakChecking() {
  restoreConsoleMode();
}

// The returned handle is the index of the new entry. Entries are not removed on closing, so a
// number given out keeps its meaning.
FileHandle WindowsHost::openFile(const HostPath& path, FileAccess access, const Where& where) {
  const std::wstring name = fileNameWide(windowsPath(path));
  const HANDLE file =
      access == FileAccess::ReadExisting ? openArchive(name, where) : createOutput(name, where);
  const std::optional<FileIdentity> identity = identityOf(file);
  if (!identity) {
    CloseHandle(file);
    fail(FailureCode::PathFileAccessError, where);
  }
  files_.push_back({file, *identity});
  return static_cast<FileHandle>(files_.size() - 1);
}

// An archive is a file on a disk: a folder, a pipe or a device is refused.
void* WindowsHost::openArchive(const std::wstring& name, const Where& where) {
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWithLastError(where);
  // A folder already fails above, since opening one needs FILE_FLAG_BACKUP_SEMANTICS; this check
  // stops pipes and devices.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    fail(FailureCode::PathFileAccessError, where);
  }
  return file;
}

// An output is always a new file at its name. Whatever was there before (a
// file, a symbolic link or other reparse point, a hard link) is removed, so
// nothing is ever written through it, unless it is a folder, a file marked
// read-only, or a name of a file open now, such as the archive itself.
void* WindowsHost::createOutput(const std::wstring& name, const Where& where) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool readOnly = !link && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The name is identified twice: as the entry itself and, with flags 0, as the file a link
    // leads to. An output name that links to the open archive is thus refused, not replaced.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || readOnly ||
        isOpen(identityAt(name, FILE_FLAG_OPEN_REPARSE_POINT)) || isOpen(identityAt(name, 0))) {
      fail(FailureCode::PathFileAccessError, where);
    }
    if (!DeleteFileW(name.c_str())) failWithLastError(where);
  }
  // CREATE_NEW fails if the name exists again by now, so a file put there since the deletion is
  // not opened.
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWithLastError(where);
  return file;
}

// A file that could not be identified counts as not open, and closed entries are skipped.
bool WindowsHost::isOpen(const std::optional<FileIdentity>& identity) const {
  if (!identity) return false;
  return std::any_of(files_.begin(), files_.end(), [&](const OpenFile& open) {
    return open.handle != nullptr && open.identity == *identity;
  });
}

void* WindowsHost::handleOf(FileHandle file) const {
  return files_.at(static_cast<std::size_t>(file)).handle;
}

std::size_t WindowsHost::readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                                const Where& where) {
  OVERLAPPED position = at(offset);
  DWORD read = 0;
  if (!ReadFile(handleOf(file), bytes.data(), static_cast<DWORD>(bytes.size()), &read, &position)) {
    // With a position given, a read that starts at or past the end fails with this error; the
    // caller sees it as 0 bytes.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    failWithLastError(where);
  }
  return read;
}

std::size_t WindowsHost::writeAt(FileHandle file, std::int64_t offset,
                                 std::span<const std::uint8_t> bytes, const Where& where) {
  OVERLAPPED position = at(offset);
  DWORD written = 0;
  if (!WriteFile(handleOf(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                 &position)) {
    const DWORD error = GetLastError();
    // A full disk is not raised here: the caller gets a count short of bytes.size() and has to
    // compare.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return written;
    fail(failureForWindowsError(error), where);
  }
  return written;
}

std::int64_t WindowsHost::fileSize(FileHandle file, const Where& where) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handleOf(file), &size)) failWithLastError(where);
  return size.QuadPart;
}

void WindowsHost::closeFile(FileHandle file) {
  void*& handle = files_.at(static_cast<std::size_t>(file)).handle;
  if (handle != nullptr) CloseHandle(handle);
  // Null marks the entry closed, so a second close does nothing and isOpen skips it.
  handle = nullptr;
}

}  // namespace debundle
