// The one way a failure travels: the operation that meets it raises a
// Failure carrying its message and the place it was called from; main turns
// it into the failure report and the end of the program.
//
// Where the program is built without exceptions (the WebAssembly build), a
// raised error cannot travel back to the frame that catches it. There the
// raising point does what that frame would: it makes the same report and
// ends the program with the same exit status. Nothing between the two is
// unwound, so everything the catching frame's handlers touch still exists.
// This header and failure.cc are the only places that choose.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>

namespace debundle {

// Each failure keeps one fixed number beside its fixed message; only the
// message is ever printed.
enum class FailureCode : int {
  OutOfData = 4,
  IllegalFunctionCall = 5,
  SubscriptOutOfRange = 9,
  OutOfStringSpace = 14,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

std::string_view failureMessage(FailureCode code);

// Where a failing operation was called: a number that names the source unit
// and the line within it. Printed as two groups of four hex digits.
struct FailurePlace {
  std::uint16_t unit;
  std::uint16_t line;

  static FailurePlace of(const std::source_location& where);
  bool operator==(const FailurePlace&) const = default;
};

class Failure : public std::exception {
 public:
  Failure(FailureCode code, const std::source_location& where)
      : code_(code), place_(FailurePlace::of(where)) {}

  FailureCode code() const { return code_; }
  FailurePlace place() const { return place_; }
  const char* what() const noexcept override;

 private:
  FailureCode code_;
  FailurePlace place_;
};

// Operations that can fail take the caller's place as a defaulted last
// argument, so the report names the call site rather than the library.
using Where = std::source_location;

[[noreturn]] void fail(FailureCode code, const Where& where = Where::current());

// What a frame that catches failures does with what ends its run early.
struct FailureCatch {
  // Makes the exit status from a failure.
  std::function<int(const Failure&)> report;
  // Where a lack of memory in the run is the failure "Out of string space";
  // without one a lack of memory is a fault like any other exception.
  std::optional<Where> shortagePlace = std::nullopt;
  // Makes the exit status from any other exception, by its text; without it
  // such an exception passes on. Without exceptions only a lack of memory
  // comes here.
  std::function<int(const char* what)> fault = nullptr;
  // The rest of the program, given the exit status however the run ended;
  // the status itself without it. A build without exceptions calls it where
  // the failure is raised and then ends the program with what it returns.
  std::function<int(int status)> ended = nullptr;
};

// Runs `run` and returns `handling.ended` of its status, or of the status
// that `handling` makes from the failure or the fault that stopped it.
int catchFailure(const std::function<int()>& run, const FailureCatch& handling);

// Runs `allocate`, in which a lack of memory is the failure "Out of string
// space" at `where`.
void allocateAt(const Where& where, const std::function<void()>& allocate);

// Runs `allocate`: false where memory ran out, for a callback of a C
// library, through whose frames no exception may pass. (Without exceptions
// a lack of memory ends the program, as everywhere.)
bool allocated(const std::function<void()>& allocate);

// Raises `error` of a type that one frame catches, always with the same
// handler `report` (which makes the exit status). Without exceptions the
// report is made here, and the program ends with its status.
template <typename Error, typename Report>
[[noreturn]] void raise(const Error& error, const Report& report) {
#ifdef __cpp_exceptions
  (void)report;
  throw error;
#else
  std::exit(report(error));
#endif
}

// The frame that catches an Error raised by raise(): `run`'s status, or
// `report`'s for the error that stopped it.
template <typename Error, typename Run, typename Report>
int catching(const Run& run, const Report& report) {
#ifdef __cpp_exceptions
  try {
    return run();
  } catch (const Error& error) {
    return report(error);
  }
#else
  (void)report;
  return run();
#endif
}

}  // namespace debundle
