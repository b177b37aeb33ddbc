// CommandArgument: the text after the program name that may name a
// conversion. The host hands over separate words; they are joined by single
// blanks and then read as the one command-line text.
#pragma once

#include <span>
#include <string>

namespace debundle {

// Leading blanks dropped (a tab stays), cut at the first CR or NUL, trailing
// blanks kept, ASCII letters upper-cased.
std::string formCommandArgument(std::span<const char* const> words);

}  // namespace debundle
