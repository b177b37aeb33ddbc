/*
 * Folds a copy byte by byte through upperChar, so the length never changes.
 */
#include "base/ascii.h"

namespace debundle {

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperChar(c);
  return upper;
}

}  // namespace debundle
