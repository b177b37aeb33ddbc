/*
 * Checks that upperCase changes a to z alone and that equalsUpperCased raises only its second
 * argument before an exact comparison.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace debundle {
namespace {

TEST(UpperCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(upperCase("walls.bnd"), "WALLS.BND");
  EXPECT_EQ(upperCase("Mixed_Case-09 {}`@[z]"), "MIXED_CASE-09 {}`@[Z]");
  // Bytes above 0x7F, such as Latin-1 letters, stay as they are.
  EXPECT_EQ(upperCase("\xE9t\xE9"), "\xE9T\xE9");
  // The explicit length keeps the NUL and the letter after it inside the text.
  EXPECT_EQ(upperCase(std::string_view("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(upperCase(""), "");
}

TEST(EqualsUpperCased, ComparesWithTheWordUpperCased) {
  static_assert(equalsUpperCased("WALLS", "walls"));
  EXPECT_TRUE(equalsUpperCased("WALLS.BND", "walls.bnd"));
  EXPECT_FALSE(equalsUpperCased("walls", "walls"));
  EXPECT_FALSE(equalsUpperCased("WALL", "walls"));
  EXPECT_FALSE(equalsUpperCased("WALLSX", "walls"));
}

}  // namespace
}  // namespace debundle
