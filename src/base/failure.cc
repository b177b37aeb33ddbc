#include "base/failure.h"

#include <cstdio>
#include <new>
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

#ifdef __cpp_exceptions

void fail(FailureCode code, const Where& where) {
  throw Failure(code, where);
}

int catchFailure(const std::function<int()>& run, const FailureCatch& handling) {
  int status = 0;
  try {
    status = run();
  } catch (const Failure& failure) {
    status = handling.report(failure);
  } catch (const std::bad_alloc& shortage) {
    if (handling.shortagePlace) {
      status = handling.report(Failure(FailureCode::OutOfStringSpace, *handling.shortagePlace));
    } else if (handling.fault) {
      status = handling.fault(shortage.what());
    } else {
      throw;
    }
  } catch (const std::exception& fault) {
    if (!handling.fault) throw;
    status = handling.fault(fault.what());
  }
  return handling.ended ? handling.ended(status) : status;
}

void allocateAt(const Where& where, const std::function<void()>& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    fail(FailureCode::OutOfStringSpace, where);
  }
}

bool allocated(const std::function<void()>& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

#else  // Without exceptions: each catching frame and each allocation place
       // is a link in one chain on the stack, innermost first.

namespace {

struct Catcher {
  const FailureCatch* handling;  // none for an allocation place
  std::optional<Where> shortagePlace;
  Catcher* outer;
};

Catcher* gInnermost = nullptr;

// Ends the program in the frame `frame` with the status `handle` makes,
// passed on to the frame's `ended`. A failure in the handlers themselves
// goes to the frames outside, as a throw from a catch block would.
[[noreturn]] void endIn(const Catcher& frame, const std::function<int()>& handle) {
  gInnermost = frame.outer;
  int status = handle();
  if (frame.handling->ended) status = frame.handling->ended(status);
  std::exit(status);
}

Catcher* innermostFrame() {
  Catcher* catcher = gInnermost;
  while (catcher != nullptr && catcher->handling == nullptr) catcher = catcher->outer;
  return catcher;
}

// operator new's handler: the failure "Out of string space" at the nearest
// place that names one, or else the nearest frame's fault.
void noMemory() {
  Catcher* catcher = gInnermost;
  while (catcher != nullptr && !catcher->shortagePlace && catcher->handling == nullptr) {
    catcher = catcher->outer;
  }
  if (catcher == nullptr || (!catcher->shortagePlace && !catcher->handling->fault)) {
    std::fputs("out of memory\n", stderr);
    std::abort();
  }
  if (catcher->shortagePlace) fail(FailureCode::OutOfStringSpace, *catcher->shortagePlace);
  endIn(*catcher, [catcher] { return catcher->handling->fault(std::bad_alloc().what()); });
}

// Links `catcher` in for as long as it lives.
class Linked {
 public:
  explicit Linked(Catcher& catcher) : catcher_(catcher) {
    catcher_.outer = gInnermost;
    gInnermost = &catcher_;
    std::set_new_handler(noMemory);
  }
  ~Linked() { gInnermost = catcher_.outer; }
  Linked(const Linked&) = delete;
  Linked& operator=(const Linked&) = delete;

 private:
  Catcher& catcher_;
};

}  // namespace

void fail(FailureCode code, const Where& where) {
  Catcher* frame = innermostFrame();
  if (frame == nullptr) {
    std::fprintf(stderr, "%s\n", messageText(code));
    std::abort();
  }
  endIn(*frame, [&] { return frame->handling->report(Failure(code, where)); });
}

int catchFailure(const std::function<int()>& run, const FailureCatch& handling) {
  Catcher frame{&handling, handling.shortagePlace, nullptr};
  int status = 0;
  {
    const Linked linked(frame);
    status = run();
  }
  return handling.ended ? handling.ended(status) : status;
}

void allocateAt(const Where& where, const std::function<void()>& allocate) {
  Catcher place{nullptr, where, nullptr};
  const Linked linked(place);
  allocate();
}

bool allocated(const std::function<void()>& allocate) {
  allocate();
  return true;
}

#endif

}  // namespace debundle
