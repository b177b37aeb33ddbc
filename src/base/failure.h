// The one way a failure travels: the operation that meets it raises a
// Failure carrying its message and the place it was called from; main turns
// it into the failure report and the end of the program.
#pragma once

#include <cstdint>
#include <exception>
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

}  // namespace debundle
