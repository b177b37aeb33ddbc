#include "platform/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <utility>

#include "base/ascii.h"
#include "platform/system_modes.h"

namespace debundle {
namespace {

constexpr int kDefaultWidth = 80;
// A lone ESC is the escape key when nothing follows it within this time;
// terminals send the rest of a key's escape sequence at once.
constexpr int kEscapeDelayMs = 50;
constexpr long kPromptPauseNs = 150'000'000;

// WASI has no removable media, hence no numbers for their errors.
constexpr std::pair<int, FailureCode> kErrnoFailures[] = {
    {ENOSPC, FailureCode::DiskFull},
    {EDQUOT, FailureCode::DiskFull},
    {EFBIG, FailureCode::DiskFull},
    {EROFS, FailureCode::PermissionDenied},
    {ETXTBSY, FailureCode::PermissionDenied},
    {EAGAIN, FailureCode::PermissionDenied},
    {EACCES, FailureCode::PathFileAccessError},
    {EPERM, FailureCode::PathFileAccessError},
    {EISDIR, FailureCode::PathFileAccessError},
    {EMFILE, FailureCode::PathFileAccessError},
    {ENFILE, FailureCode::PathFileAccessError},
    {ENOENT, FailureCode::PathNotFound},
    {ENOTDIR, FailureCode::PathNotFound},
    {ENAMETOOLONG, FailureCode::BadFileName},
    {EIO, FailureCode::DeviceIoError},
    {ESPIPE, FailureCode::DeviceIoError},
    {ENXIO, FailureCode::DeviceUnavailable},
    {ENODEV, FailureCode::DeviceUnavailable},
#ifdef ENOMEDIUM
    {ENOMEDIUM, FailureCode::DiskNotReady},
    {EMEDIUMTYPE, FailureCode::DiskMediaError},
#endif
    {ETIMEDOUT, FailureCode::DeviceTimeout},
};

// Terminal escape sequences (after the ESC) of the usual extended keys, with
// the scan code a DOS program saw after the NUL. Others report code 0.
constexpr std::array<std::pair<std::string_view, char>, 30> kExtendedKeys{{
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},         {"OA", 0x48},
    {"OB", 0x50},   {"OC", 0x4D},   {"OD", 0x4B},   {"[H", 0x47},         {"[F", 0x4F},
    {"OH", 0x47},   {"OF", 0x4F},   {"[1~", 0x47},  {"[4~", 0x4F},        {"[2~", 0x52},
    {"[3~", 0x53},  {"[5~", 0x49},  {"[6~", 0x51},  {"OP", 0x3B},         {"OQ", 0x3C},
    {"OR", 0x3D},   {"OS", 0x3E},   {"[15~", 0x3F}, {"[17~", 0x40},       {"[18~", 0x41},
    {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44}, {"[23~", char(0x85)}, {"[24~", char(0x86)},
}};

// Longer than any sequence in kExtendedKeys.
constexpr std::size_t kLongestKeySequence = 16;

char extendedKeyCode(std::string_view sequence) {
  for (const auto& [known, code] : kExtendedKeys) {
    if (known == sequence) return code;
  }
  return 0;
}

// One byte of standard input; waits at most timeoutMs (forever when negative).
std::optional<char> readInputByte(int timeoutMs) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (timeoutMs >= 0) {
    const int ready = poll(&input, 1, timeoutMs);
    if (ready == 0) return std::nullopt;
    if (ready > 0 || errno != EINTR) break;
  }
  char byte;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0 || errno != EINTR) return std::nullopt;
  }
}

// A key from the terminal: a character, or an escape sequence read whole and
// reported as NUL and a code. Only an ESC that nothing follows is ESC.
std::optional<std::string> readTerminalKey() {
  const auto first = readInputByte(-1);
  if (!first) return std::nullopt;
  if (*first != '\x1b') return std::string(1, *first);
  const auto second = readInputByte(kEscapeDelayMs);
  if (!second) return std::string(1, '\x1b');
  std::string sequence(1, *second);
  if (*second == '[' || *second == 'O') {
    // The whole sequence is consumed, so that none of its bytes is taken
    // for a key, but only as much of it is kept as a known key can use: a
    // longer one is no known key, however long it runs.
    bool overlong = false;
    while (const auto next = readInputByte(kEscapeDelayMs)) {
      if (sequence.size() < kLongestKeySequence) {
        sequence += *next;
      } else {
        overlong = true;
      }
      if (*next >= 0x40 && *next <= 0x7E) break;
    }
    if (overlong) sequence.clear();
  }
  return std::string{'\0', extendedKeyCode(sequence)};
}

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

PosixHost::FileIdentity identityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

FailureCode failureForErrno(int error) {
  for (const auto& [known, code] : kErrnoFailures) {
    if (known == error) return code;
  }
  return FailureCode::PathFileAccessError;
}

std::optional<std::string> findEntry(const std::string& directory, const std::string& upperName) {
  struct stat info;
  if (lstat(joinPath(directory, upperName).c_str(), &info) == 0) return upperName;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (upperCase(name) == upperName && (!found || name < *found)) found = name;
  }
  closedir(listing);
  return found;
}

PosixHost::PosixHost() {
  ignoreBrokenPipe();
}

bool PosixHost::inputIsConsole() {
  return isatty(STDIN_FILENO) == 1;
}

bool PosixHost::outputIsConsole() {
  return isatty(STDOUT_FILENO) == 1;
}

int PosixHost::consoleWidth() {
  const int columns = terminalColumns();
  return columns > 0 ? columns : kDefaultWidth;
}

void PosixHost::writeOutput(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

std::optional<std::string> PosixHost::waitKey() {
  if (inRawMode()) return readTerminalKey();
  const auto byte = readInputByte(-1);
  if (!byte) return std::nullopt;
  return std::string(1, *byte);
}

void PosixHost::pauseAndDiscardKeys() {
  const timespec pause{0, kPromptPauseNs};
  nanosleep(&pause, nullptr);
  discardTypedKeys();
}

void PosixHost::disableBreakChecking() {
  enterRawMode();
}

void PosixHost::restoreBreakChecking() {
  restoreTerminal();
}

FileHandle PosixHost::openFile(const HostPath& path, FileAccess access, const Where& where) {
  if (path.drive != 0) fail(FailureCode::DeviceUnavailable, where);
  std::string resolved = path.fromRoot ? "/" : "";
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    const std::string& component = path.components[i];
    const bool last = i + 1 == path.components.size();
    std::optional<std::string> name =
        component == ".." ? std::optional(component) : findEntry(resolved, component);
    if (!name) {
      if (!last) fail(FailureCode::PathNotFound, where);
      if (access == FileAccess::ReadExisting) fail(FailureCode::FileNotFound, where);
      name = component;  // a new output takes the upper-case name
    }
    resolved = joinPath(resolved, *name);
  }
  const int file = access == FileAccess::ReadExisting ? openArchive(resolved, where)
                                                      : createOutput(resolved, where);
  struct stat opened;
  if (fstat(file, &opened) != 0) {
    const int error = errno;
    ::close(file);
    fail(failureForErrno(error), where);
  }
  open_[file] = identityOf(opened);
  return file;
}

// An archive is a regular file: anything else (a FIFO, a socket, a device)
// is refused without being opened, and opening never waits, should one take
// the file's place meanwhile.
int PosixHost::openArchive(const std::string& resolved, const Where& where) {
  struct stat named;
  if (stat(resolved.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    fail(FailureCode::PathFileAccessError, where);
  }
  const int file = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) fail(errno == ENOENT ? FailureCode::FileNotFound : failureForErrno(errno), where);
  struct stat opened;
  if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(file);
    fail(FailureCode::PathFileAccessError, where);
  }
  return file;
}

// An output is always a new file at its name. Whatever was there before (a
// file, a symbolic or hard link, a FIFO, a socket, a device) is removed, so
// nothing is ever written through it, unless it is a folder, a file marked
// read-only (no write permission for anyone, refused even where the process
// could override the marking), or a name of a file open now, such as the
// archive itself.
int PosixHost::createOutput(const std::string& resolved, const Where& where) {
  struct stat entry;
  if (lstat(resolved.c_str(), &entry) == 0) {
    if (S_ISDIR(entry.st_mode) || markedReadOnly(entry) || isOpen(identityOf(entry))) {
      fail(FailureCode::PathFileAccessError, where);
    }
    struct stat target;
    if (S_ISLNK(entry.st_mode) && stat(resolved.c_str(), &target) == 0 &&
        isOpen(identityOf(target))) {
      fail(FailureCode::PathFileAccessError, where);
    }
    if (unlink(resolved.c_str()) != 0) fail(failureForErrno(errno), where);
  }
  const int file =
      ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file < 0) fail(failureForErrno(errno), where);
  return file;
}

bool PosixHost::isOpen(const FileIdentity& identity) const {
  return std::any_of(open_.begin(), open_.end(),
                     [&](const auto& open) { return open.second == identity; });
}

std::size_t PosixHost::readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                              const Where& where) {
  for (;;) {
    const ssize_t got = pread(file, bytes.data(), bytes.size(), offset);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) fail(failureForErrno(errno), where);
  }
}

std::size_t PosixHost::writeAt(FileHandle file, std::int64_t offset,
                               std::span<const std::uint8_t> bytes, const Where& where) {
  for (;;) {
    const ssize_t written = pwrite(file, bytes.data(), bytes.size(), offset);
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno != EINTR) fail(failureForErrno(errno), where);
  }
}

std::int64_t PosixHost::fileSize(FileHandle file, const Where& where) {
  struct stat info;
  if (fstat(file, &info) != 0) fail(failureForErrno(errno), where);
  return info.st_size;
}

void PosixHost::closeFile(FileHandle file) {
  open_.erase(file);
  ::close(file);
}

}  // namespace debundle
