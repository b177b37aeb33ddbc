// ASCII case folding for names, words and texts that are byte strings:
// only a to z change, every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace debundle {

constexpr char upperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCase(std::string_view text);

// Whether `text` equals `word` once `word` is upper-cased.
constexpr bool equalsUpperCased(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != upperChar(word[i])) return false;
  }
  return true;
}

}  // namespace debundle
