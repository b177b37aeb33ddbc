// ChoiceTable: the six conversions as data. The command-line words select a
// row, the menu prints from it, and dispatch calls its converter.
#pragma once

#include <array>
#include <string_view>

#include "convert/conversion.h"

namespace debundle {

struct Choice {
  char id;  // the ConversionId, "1" to "6"
  std::array<std::string_view, 2> words;
  std::string_view menuLine;
  void (*convert)(Conversion&);
};

extern const std::array<Choice, 6> kChoiceTable;

constexpr std::string_view kCancelLine = "Press ESC to cancel";

// The row whose command-line word equals the argument exactly, if any.
const Choice* choiceForWord(std::string_view argument);
// The row chosen by a menu key ("1" to "6"), if any.
const Choice* choiceForKey(std::string_view key);

}  // namespace debundle
