// Program: the shell around one run. It selects a conversion from the
// command-line word or the menu, builds the PowerTable, dispatches, and ends
// the run either normally or with the failure report.
#pragma once

#include <string_view>

#include "base/failure.h"
#include "fileio/archive_file.h"
#include "platform/host.h"
#include "shell/console.h"

namespace debundle {

struct KnownArchive;

class Program {
 public:
  // Records the console kinds and switches break checking off.
  explicit Program(Host& host);

  // Runs one conversion, or none when the menu is cancelled or redirected
  // input runs out. Returns the exit status; failures propagate as Failure.
  int run(std::string_view commandArgument);

  // Prints the failure report, closes every file, waits for a key when both
  // streams are the console, restores break checking. Returns the exit status.
  int reportFailure(const Failure& failure);

 private:
  const KnownArchive* selectChoice(std::string_view commandArgument);
  int endProgram();

  Host& host_;
  Console console_;
  ArchiveFile archive_;
  ArchiveFile output_;
};

}  // namespace debundle
