// Fills a bash completion template with what the archives' table says:
// @ARCHIVE_WORDS@ becomes the archives' words, @PLAIN_FILES@ one case line
// per archive that completes the plain files its packing command takes,
// by the extension of what debundle writes.
// Usage: fill_completion TEMPLATE OUTPUT
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "convert/archive_registry.h"

namespace {

using debundle::kArchives;
using debundle::KnownArchive;

std::string archiveWords() {
  std::string words;
  for (const KnownArchive& archive : kArchives) {
    if (!words.empty()) words += ' ';
    words += archive.word;
  }
  return words;
}

// "    walls) _bundle_files "$cur" dat ;;", a line per archive.
std::string plainFileCases() {
  std::string cases;
  for (const KnownArchive& archive : kArchives) {
    std::string extension(archive.outputs.substr(archive.outputs.rfind('.') + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!cases.empty()) cases += '\n';
    cases += "    " + std::string(archive.word) + ") _bundle_files \"$cur\" " + extension + " ;;";
  }
  return cases;
}

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fill_completion TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (!in) {
    std::cerr << "fill_completion: cannot read " << argv[1] << '\n';
    return 1;
  }
  replaceAll(text, "@ARCHIVE_WORDS@", archiveWords());
  replaceAll(text, "@PLAIN_FILES@", plainFileCases());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "fill_completion: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
