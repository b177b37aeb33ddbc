// Program: the shell around one run. It selects a conversion from the
// command-line word or the menu, builds the PowerTable, dispatches, and ends
// the run either normally or with the failure report.
#pragma once

#include <functional>
#include <string_view>

#include "base/failure.h"
#include "convert/conversion.h"
#include "fileio/archive_file.h"
#include "platform/host.h"
#include "shell/console.h"

namespace debundle {

struct KnownArchive;

// Break checking is off for as long as the guard lives and restored when it
// goes, however the run ends: by "Done.", a failure report, or any exception.
// (A build without exceptions ends a failed run where the failure is raised,
// and the guard never goes; that build is for WASI, where the terminal's
// modes stay as they are.)
class BreakCheckingOff {
 public:
  explicit BreakCheckingOff(Host& host) : host_(host) { host_.disableBreakChecking(); }
  ~BreakCheckingOff() { host_.restoreBreakChecking(); }
  BreakCheckingOff(const BreakCheckingOff&) = delete;
  BreakCheckingOff& operator=(const BreakCheckingOff&) = delete;

 private:
  Host& host_;
};

class Program {
 public:
  // Records the console kinds and switches break checking off until the
  // program is destroyed. The observer, if any, is told what the
  // conversion does silently.
  explicit Program(Host& host, ConversionObserver* observer = nullptr);

  // Runs one conversion, or none when the menu is cancelled or redirected
  // input runs out. Returns the exit status; failures propagate as Failure.
  int run(std::string_view commandArgument);

  // Prints the failure report, closes every file and waits for a key when
  // both streams are the console. Returns the exit status.
  int reportFailure(const Failure& failure);

 private:
  const KnownArchive* selectChoice(std::string_view commandArgument);
  int endProgram();

  Host& host_;
  Console console_;
  BreakCheckingOff breakCheckingOff_;  // restored after the files are closed
  ArchiveFile archive_;
  ArchiveFile output_;
  ConversionObserver* observer_;
};

// One whole run on `host`, as main makes it: a Failure ends in its report,
// and so does a lack of memory anywhere ("Out of string space"); any other
// exception ends the run with one line on standard error. Returns what
// `ended` makes of the exit status, the status itself without it. Where a
// failure cannot return here (a build without exceptions), `ended` is
// called where it is raised and the program ends with its result.
int runDebundle(Host& host, std::string_view commandArgument,
                ConversionObserver* observer = nullptr,
                const std::function<int(int status)>& ended = nullptr);

}  // namespace debundle
