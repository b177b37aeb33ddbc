// The host mapping on Windows: a standard handle is the console when the
// console accepts it, break checking is the console's processed input, keys
// come from console input events, and files are opened with full sharing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace debundle {

class WindowsHost final : public Host {
 public:
  WindowsHost();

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

  // A file as the system tells files apart: its volume and file index.
  struct FileIdentity {
    std::uint64_t volume;
    std::uint64_t index;
    bool operator==(const FileIdentity&) const = default;
  };

 private:
  struct OpenFile {
    void* handle;  // null once closed
    FileIdentity identity;
  };

  void* handleOf(FileHandle file) const;
  void* openArchive(const std::wstring& name, const Where& where);
  void* createOutput(const std::wstring& name, const Where& where);
  bool isOpen(const std::optional<FileIdentity>& identity) const;

  std::vector<OpenFile> files_;  // by FileHandle
};

// The key a console key event gives: its character; NUL and its scan code
// for a key without one or with Alt, as DOS programs saw extended keys;
// nothing for a release or a key that only modifies others.
std::optional<std::string> consoleKey(bool down, unsigned virtualKey, unsigned scanCode,
                                      char character, unsigned long controlState);

// The failure that a Windows error code stands for.
FailureCode failureForWindowsError(unsigned long error);

// A file name's bytes as the wide string that Windows takes: bytes from 128
// up as code page 437 shows them, so every stored name stays one name.
std::wstring fileNameWide(std::string_view bytes);

// The Windows path of a checked name: its drive, `\` from the root, and
// the components joined by `\`.
std::string windowsPath(const HostPath& path);

}  // namespace debundle
