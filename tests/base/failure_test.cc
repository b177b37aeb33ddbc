/*
 * Tests how failures are numbered, worded, placed and caught. The first tests build or raise a
 * Failure and read its text and place. caughtFrom then runs a function under catchFailure with
 * handlers that log what they were given and return recognisable statuses, so that one string and
 * one number show which handlers ran and in what order. The last tests cover the helpers that turn
 * an error into a Failure, a bool or a reported result.
 */
#include "base/failure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace debundle {
namespace {

struct MessageCase {
  // A plain number, cast to FailureCode in the test, so that the table fixes the numbers
  // themselves and not the enumerators' names.
  int code;
  std::string_view message;
};

// Every code the program raises, by number, with its fixed text.
constexpr MessageCase kMessageCases[] = {
    {4, "Out of DATA"},          {5, "Illegal function call"},    {9, "Subscript out of range"},
    {14, "Out of string space"}, {24, "Device timeout"},          {25, "Device fault"},
    {27, "Out of paper"},        {52, "Bad file name or number"}, {53, "File not found"},
    {55, "File already open"},   {57, "Device I/O error"},        {61, "Disk full"},
    {63, "Bad record number"},   {64, "Bad file name"},           {67, "Too many files"},
    {68, "Device unavailable"},  {70, "Permission denied"},       {71, "Disk not ready"},
    {72, "Disk-media error"},    {75, "Path/File access error"},  {76, "Path not found"},
};

TEST(FailureMessage, EachCodeHasItsFixedText) {
  for (const auto& [code, message] : kMessageCases) {
    const Failure failure(static_cast<FailureCode>(code), Where::current());
    EXPECT_EQ(failureMessage(failure.code()), message) << code;
    // data() serves as a C string only because each message views a whole literal, which ends in
    // NUL.
    EXPECT_STREQ(failure.what(), message.data()) << code;
  }
}

TEST(FailureMessage, CodesOutsideTheTableAreUnprintableNotEmpty) {
  // Below the table, in the gap between 25 and 27, and beyond its end.
  for (const int code : {0, 1, 26, 99, -1}) {
    const Failure failure(static_cast<FailureCode>(code), Where::current());
    EXPECT_EQ(failureMessage(failure.code()), "Unprintable error") << code;
    EXPECT_STREQ(failure.what(), "Unprintable error") << code;
  }
}

TEST(FailurePlace, NamesTheCallersUnitAndLine) {
  const Where here = Where::current();
  std::uint_least32_t failingLine = 0;
  try {
    // __LINE__ + 1 must name the line of the fail call, so nothing may come between the two
    // statements.
    failingLine = __LINE__ + 1;
    fail(FailureCode::DiskFull);
  } catch (const Failure& failure) {
    // The unit number depends on the file's name alone, the line is the call's.
    EXPECT_EQ(failure.place(),
              (FailurePlace{FailurePlace::of(here).unit, static_cast<std::uint16_t>(failingLine)}));
  }
}

// What catchFailure's handlers were given, as text, and the status each
// made: report 10 + the failure's code, fault 20, ended 100 + the status.
struct Caught {
  std::string said;
  int status;
};

// The place is taken here, so a report says "at the place" only when the failure was built from
// shortagePlace. An exception that no handler takes passes through, and no Caught is returned.
Caught caughtFrom(const std::function<int()>& run, bool withPlace, bool withFault) {
  const Where place = Where::current();
  std::string said;
  const int status = catchFailure(
      run, {.report =
                [&](const Failure& failure) {
                  said += std::string("report ") + failure.what();
                  if (failure.place() == FailurePlace::of(place)) said += " at the place";
                  return 10 + static_cast<int>(failure.code());
                },
            .shortagePlace = withPlace ? std::optional(place) : std::nullopt,
            .fault = withFault ? std::function<int(const char*)>([&](const char* what) {
              said += std::string("fault ") + what;
              return 20;
            })
                               : nullptr,
            .ended =
                [&](int status) {
                  said += ", ended " + std::to_string(status);
                  return 100 + status;
                }});
  return {said, status};
}

// The statuses add up: DiskFull is 61, report makes it 71 and ended 171; out of string space is 14
// and gives 24, then 124. A plain return of 3 goes straight to ended as 103. Without a place, a
// lack of memory goes to fault like other exceptions.
TEST(CatchFailure, EachWayARunEndsReachesItsHandlerThenEnded) {
  const struct {
    const char* what;
    std::function<int()> run;
    bool withPlace;
    std::string said;
    int status;
  } cases[] = {
      {"a run that returns", [] { return 3; }, true, ", ended 3", 103},
      {"a failure", []() -> int { fail(FailureCode::DiskFull); }, true,
       "report Disk full, ended 71", 171},
      {"a lack of memory, with a place", []() -> int { throw std::bad_alloc(); }, true,
       "report Out of string space at the place, ended 24", 124},
      {"a lack of memory, without a place", []() -> int { throw std::bad_alloc(); }, false,
       "fault std::bad_alloc, ended 20", 120},
      {"another exception", []() -> int { throw std::logic_error("a fault"); }, true,
       "fault a fault, ended 20", 120},
  };
  for (const auto& c : cases) {
    const Caught caught = caughtFrom(c.run, c.withPlace, true);
    EXPECT_EQ(caught.said, c.said) << c.what;
    EXPECT_EQ(caught.status, c.status) << c.what;
  }
}

TEST(CatchFailure, WithoutAFaultHandlerOtherExceptionsPassOn) {
  EXPECT_THROW(caughtFrom([]() -> int { throw std::logic_error("a fault"); }, true, false),
               std::logic_error);
  // With neither a place nor a fault handler, a lack of memory passes on as well.
  EXPECT_THROW(caughtFrom([]() -> int { throw std::bad_alloc(); }, false, false), std::bad_alloc);
}

TEST(AllocateAt, ALackOfMemoryIsOutOfStringSpaceAtThePlace) {
  const Where place = Where::current();
  try {
    // The failure carries the place handed in, not the one where the exception was thrown.
    allocateAt(place, [] { throw std::bad_alloc(); });
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::OutOfStringSpace);
    EXPECT_EQ(failure.place(), FailurePlace::of(place));
  }
}

// A C library's callback learns of a lack of memory as a result, so that no
// exception passes through the library's frames.
TEST(Allocated, ALackOfMemoryIsFalseAndNothingEscapes) {
  EXPECT_FALSE(allocated([] { throw std::bad_alloc(); }));
  // The count shows that the work ran exactly once, which the result alone would not.
  int calls = 0;
  EXPECT_TRUE(allocated([&] { ++calls; }));
  EXPECT_EQ(calls, 1);
}

struct Refusal {
  int status;
};

// raise and catching both get the same report, and the 7 in Refusal comes out as the result; a run
// that raises nothing gives its own 2.
TEST(Raise, TheCatchingFrameGetsTheErrorForItsReport) {
  const auto report = [](const Refusal& refusal) { return refusal.status; };
  EXPECT_EQ(catching<Refusal>([&]() -> int { raise(Refusal{7}, report); }, report), 7);
  EXPECT_EQ(catching<Refusal>([] { return 2; }, report), 2);
}

}  // namespace
}  // namespace debundle
