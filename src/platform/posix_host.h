// The host mapping on POSIX systems: terminals are the console, break
// checking is the terminal's canonical/echo/signal mode, and file names are
// matched case-insensitively on case-sensitive file systems.
#pragma once

#include <map>

#include "platform/host.h"

namespace debundle {

class PosixHost : public Host {
 public:
  PosixHost();

  bool inputIsConsole() override;
  bool outputIsConsole() override;
  int consoleWidth() override;
  void writeOutput(std::span<const std::uint8_t> bytes) override;

  std::optional<std::string> waitKey() override;
  void pauseAndDiscardKeys() override;

  void disableBreakChecking() override;
  void restoreBreakChecking() override;

  FileHandle openFile(const HostPath& path, FileAccess access, const Where& where) override;
  std::size_t readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                     const Where& where) override;
  std::size_t writeAt(FileHandle file, std::int64_t offset, std::span<const std::uint8_t> bytes,
                      const Where& where) override;
  std::int64_t fileSize(FileHandle file, const Where& where) override;
  void closeFile(FileHandle file) override;

  // A file as the system tells files apart: its device and inode.
  struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FileIdentity&) const = default;
  };

 private:
  int openArchive(const std::string& resolved, const Where& where);
  int createOutput(const std::string& resolved, const Where& where);
  bool isOpen(const FileIdentity& identity) const;

  std::map<FileHandle, FileIdentity> open_;  // every file open now
};

// The failure that a system error number stands for.
FailureCode failureForErrno(int error);

// The name under which `upperName` exists in `directory`: the exact name
// first, otherwise the first case-insensitive match in byte order.
std::optional<std::string> findEntry(const std::string& directory, const std::string& upperName);

}  // namespace debundle
