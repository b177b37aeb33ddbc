#include "base/failure.h"

#include <gtest/gtest.h>

#include <string_view>

namespace debundle {
namespace {

struct MessageCase {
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
    EXPECT_STREQ(failure.what(), message.data()) << code;
  }
}

TEST(FailureMessage, CodesOutsideTheTableAreUnprintableNotEmpty) {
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
    failingLine = __LINE__ + 1;
    fail(FailureCode::DiskFull);
  } catch (const Failure& failure) {
    // The unit number depends on the file's name alone, the line is the call's.
    EXPECT_EQ(failure.place(),
              (FailurePlace{FailurePlace::of(here).unit, static_cast<std::uint16_t>(failingLine)}));
  }
}

}  // namespace
}  // namespace debundle
