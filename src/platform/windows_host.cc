#include "platform/windows_host.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <utility>

namespace debundle {
namespace {

constexpr int kDefaultWidth = 80;
constexpr DWORD kPromptPauseMs = 150;

// The console input mode found at start, restored on every way out, also
// when the console window closes.
DWORD gSavedMode = 0;
volatile LONG gModeChanged = 0;

void restoreConsoleMode() {
  if (InterlockedExchange(&gModeChanged, 0) != 0) {
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), gSavedMode);
  }
}

BOOL WINAPI restoreOnClose(DWORD) {
  restoreConsoleMode();
  return FALSE;  // the next handler ends the process
}

bool isConsole(DWORD which) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

constexpr std::array<std::pair<DWORD, FailureCode>, 19> kErrorFailures{{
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
    {ERROR_WRITE_FAULT, FailureCode::DeviceIoError},
}};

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

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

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

std::wstring widen(std::string_view utf8) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), converted.data(),
                      size);
  return converted;
}

FailureCode failureForWindowsError(unsigned long error) {
  for (const auto& [known, code] : kErrorFailures) {
    if (known == error) return code;
  }
  return FailureCode::PathFileAccessError;
}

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
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return kDefaultWidth;
}

void WindowsHost::writeOutput(std::span<const std::uint8_t> bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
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
  if (!GetConsoleMode(input, &gSavedMode)) return;
  // No line editing, no echo, and Ctrl-C arrives as the character 3.
  const DWORD raw = gSavedMode & ~(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  if (SetConsoleMode(input, raw)) InterlockedExchange(&gModeChanged, 1);
}

void WindowsHost::restoreBreakChecking() {
  restoreConsoleMode();
}

FileHandle WindowsHost::openFile(const HostPath& path, FileAccess access, const Where& where) {
  const std::wstring name = widen(windowsPath(path));
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file;
  if (access == FileAccess::ReadExisting) {
    file = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  } else {
    // A file marked read-only is refused, as is a folder of that name.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      fail(FailureCode::PathFileAccessError, where);
    }
    file = CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) failWithLastError(where);
  files_.push_back(file);
  return static_cast<FileHandle>(files_.size() - 1);
}

void* WindowsHost::handleOf(FileHandle file) const {
  return files_.at(static_cast<std::size_t>(file));
}

std::size_t WindowsHost::readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                                const Where& where) {
  OVERLAPPED position = at(offset);
  DWORD read = 0;
  if (!ReadFile(handleOf(file), bytes.data(), static_cast<DWORD>(bytes.size()), &read, &position)) {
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
  void*& handle = files_.at(static_cast<std::size_t>(file));
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace debundle
