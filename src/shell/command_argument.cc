/*
 * Joins the words and trims the text; when it is all blanks, find_first_not_of gives npos and
 * erase empties it.
 */
#include "shell/command_argument.h"

#include "base/ascii.h"

namespace debundle {

std::string formCommandArgument(std::span<const char* const> words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  text.erase(0, text.find_first_not_of(' '));
  text.erase(std::min(text.size(), text.find_first_of(std::string_view("\r\0", 2))));
  return upperCase(text);
}

}  // namespace debundle
