#include "base/failure.h"

#include <utility>

namespace debundle {
namespace {

// Messages are null-terminated literals so what() can hand them out directly.
// The table's size comes from its rows: a declared size larger than the rows
// would add rows of code 0 with no message.
constexpr std::pair<FailureCode, const char*> kMessages[] = {
    {FailureCode::OutOfData, "Out of DATA"},
    {FailureCode::IllegalFunctionCall, "Illegal function call"},
    {FailureCode::SubscriptOutOfRange, "Subscript out of range"},
    {FailureCode::OutOfStringSpace, "Out of string space"},
    {FailureCode::DeviceTimeout, "Device timeout"},
    {FailureCode::DeviceFault, "Device fault"},
    {FailureCode::OutOfPaper, "Out of paper"},
    {FailureCode::BadFileNameOrNumber, "Bad file name or number"},
    {FailureCode::FileNotFound, "File not found"},
    {FailureCode::FileAlreadyOpen, "File already open"},
    {FailureCode::DeviceIoError, "Device I/O error"},
    {FailureCode::DiskFull, "Disk full"},
    {FailureCode::BadRecordNumber, "Bad record number"},
    {FailureCode::BadFileName, "Bad file name"},
    {FailureCode::TooManyFiles, "Too many files"},
    {FailureCode::DeviceUnavailable, "Device unavailable"},
    {FailureCode::PermissionDenied, "Permission denied"},
    {FailureCode::DiskNotReady, "Disk not ready"},
    {FailureCode::DiskMediaError, "Disk-media error"},
    {FailureCode::PathFileAccessError, "Path/File access error"},
    {FailureCode::PathNotFound, "Path not found"},
};

const char* messageText(FailureCode code) {
  for (const auto& [known, text] : kMessages) {
    if (known == code) return text;
  }
  return "Unprintable error";
}

// FNV-1a of the file's base name, folded to 16 bits: stable across build
// folders and machines, and distinct for the handful of units we have.
std::uint16_t unitNumber(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

std::string_view failureMessage(FailureCode code) {
  return messageText(code);
}

FailurePlace FailurePlace::of(const std::source_location& where) {
  return {unitNumber(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

const char* Failure::what() const noexcept {
  return messageText(code_);
}

void fail(FailureCode code, const Where& where) {
  throw Failure(code, where);
}

}  // namespace debundle
