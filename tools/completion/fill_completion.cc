// Fills a bash completion template with what the archives' table says:
// @ARCHIVE_WORDS@ becomes the archives' words, @PLAIN_FILES@ one case line
// per archive that completes the plain files its packing command takes, by
// their extensions: what debundle writes, and for sounds the other audio
// files and for pictures the PNG files that bundle converts. (The
// completions are made where bundle reads both.)
// Usage: fill_completion TEMPLATE OUTPUT
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/packing.h"
#include "bundle/sound_packer.h"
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

// The extensions of the files packed into `archive`, upper case, with
// their dots.
std::vector<std::string_view> packedExtensions(const KnownArchive& archive) {
  if (archive.kind == debundle::ArchiveKind::Sounds) {
    return {debundle::kSoundExtensions.begin(), debundle::kSoundExtensions.end()};
  }
  std::vector<std::string_view> extensions{archive.outputs.substr(archive.outputs.rfind('.'))};
  if (archive.kind == debundle::ArchiveKind::Tanvo) extensions.push_back(debundle::kPngExtension);
  return extensions;
}

// "    walls) _bundle_files "$cur" 'dat' ;;", a line per archive; several
// extensions as 'wav|flac'.
std::string plainFileCases() {
  std::string cases;
  for (const KnownArchive& archive : kArchives) {
    std::string extensions;
    for (const std::string_view extension : packedExtensions(archive)) {
      if (!extensions.empty()) extensions += '|';
      for (const char c : extension.substr(1)) {
        extensions += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
    if (!cases.empty()) cases += '\n';
    cases +=
        "    " + std::string(archive.word) + ") _bundle_files \"$cur\" '" + extensions + "' ;;";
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
