// The host mapping: everything the program needs from the operating system
// (console, keys, break checking, files) behind one small interface. The
// POSIX implementation serves Linux; tests use an in-memory fake.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/failure.h"

namespace debundle {

// How an output or archive file is opened. Archives are only ever read and
// must exist; outputs are created when missing and replaced when present.
enum class FileAccess { ReadExisting, WriteReplacing };

// A name already checked and folded to upper case, split at its separators.
struct HostPath {
  char drive = 0;         // the drive letter, upper case, or 0 for the current drive
  bool fromRoot = false;  // the name began with a separator
  std::vector<std::string> components;
};

using FileHandle = int;

class Host {
 public:
  virtual ~Host() = default;

  // Console. Each standard stream is "the console" when it is a terminal.
  virtual bool inputIsConsole() = 0;
  virtual bool outputIsConsole() = 0;
  virtual int consoleWidth() = 0;
  // Writes to standard output; errors there are not examined.
  virtual void writeOutput(std::span<const std::uint8_t> bytes) = 0;

  // Keys. Waits for the next key without echo: one character, or NUL and a
  // code for an extended key. Nothing when redirected input is exhausted.
  virtual std::optional<std::string> waitKey() = 0;
  // The short pause before the failure prompt, then every waiting key dropped.
  virtual void pauseAndDiscardKeys() = 0;

  // Break checking: switched off at start, restored on every way out.
  virtual void disableBreakChecking() = 0;
  virtual void restoreBreakChecking() = 0;

  // Files. Refusals raise the matching failure at `where`.
  virtual FileHandle openFile(const HostPath& path, FileAccess access, const Where& where) = 0;
  // Reads up to bytes.size() bytes at offset; fewer only at the end of file.
  virtual std::size_t readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                             const Where& where) = 0;
  // Writes at offset; returns how many bytes went out (fewer on a full disk).
  virtual std::size_t writeAt(FileHandle file, std::int64_t offset,
                              std::span<const std::uint8_t> bytes, const Where& where) = 0;
  virtual std::int64_t fileSize(FileHandle file, const Where& where) = 0;
  virtual void closeFile(FileHandle file) = 0;
};

}  // namespace debundle
