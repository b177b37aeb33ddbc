// An in-memory host: files in a map, standard output in a string, keys from
// a queue, and a disk that can be made to fill up. The tests, the fuzzers
// and bundle run the real conversions on it; debundle never links it.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"

namespace debundle {

class MemoryHost : public Host {
 public:
  struct File {
    std::vector<std::uint8_t> bytes;
    bool readOnly = false;
  };

  // Setup and inspection.
  bool inputConsole = false;
  bool outputConsole = false;
  int width = 80;
  std::deque<std::string> keys;             // waiting keys; none left ends input
  std::deque<std::string> keysAfterPrompt;  // typed once the prompt is shown
  std::map<std::string, File> files;        // by upper-case path, '/' separated
  std::set<std::string> folders;            // likewise; the current folder is ""
  std::optional<std::size_t> spaceLeft;     // bytes the disk still takes
  std::string output;
  bool breakCheckingOff = false;
  int breakRestores = 0;

  // Adds the file, and the folders on its path.
  void addFile(const std::string& path, std::vector<std::uint8_t> bytes);
  const std::vector<std::uint8_t>& bytesOf(const std::string& path) const;
  int openCount() const { return static_cast<int>(open_.size()); }

  // Host.
  bool inputIsConsole() override { return inputConsole; }
  bool outputIsConsole() override { return outputConsole; }
  int consoleWidth() override { return width; }
  void writeOutput(std::span<const std::uint8_t> bytes) override;
  std::optional<std::string> waitKey() override;
  void pauseAndDiscardKeys() override;
  void disableBreakChecking() override { breakCheckingOff = true; }
  void restoreBreakChecking() override;
  FileHandle openFile(const HostPath& path, FileAccess access, const Where& where) override;
  std::size_t readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                     const Where& where) override;
  std::size_t writeAt(FileHandle file, std::int64_t offset, std::span<const std::uint8_t> bytes,
                      const Where& where) override;
  std::int64_t fileSize(FileHandle file, const Where& where) override;
  void closeFile(FileHandle file) override { open_.erase(file); }

 private:
  std::map<FileHandle, std::string> open_;
  FileHandle nextHandle_ = 3;
};

}  // namespace debundle
