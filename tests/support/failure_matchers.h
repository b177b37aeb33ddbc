// Expecting a Failure with a given message from a statement.
#pragma once

#include <gtest/gtest.h>

#include "base/failure.h"

#define EXPECT_FAILS_WITH(statement, expectedMessage)                                       \
  do {                                                                                      \
    try {                                                                                   \
      statement;                                                                            \
      ADD_FAILURE() << "no failure from " #statement;                                       \
    } catch (const ::debundle::Failure& failure) {                                          \
      EXPECT_EQ(::debundle::failureMessage(failure.code()), expectedMessage) << #statement; \
    }                                                                                       \
  } while (false)

#include <regex>
#include <string>

namespace debundle::testing {

// Console text with each failure place shown as "PPPP:PPPP", so whole
// outputs compare exactly whatever numbers the places got.
inline std::string withoutPlaces(const std::string& output) {
  static const std::regex place(" at address [0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(output, place, " at address PPPP:PPPP");
}

// What follows the message in a failure report's line, as withoutPlaces
// shows it.
inline const std::string kPlace = " in module DEBUNDL  at address PPPP:PPPP\r\n";

}  // namespace debundle::testing
