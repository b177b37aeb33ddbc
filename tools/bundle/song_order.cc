/*
 * Writes song file names one to a line and reads such a list back in the same order, refusing
 * repeats.
 */
#include "bundle/song_order.h"

#include <map>

#include "base/ascii.h"

namespace debundle {

Bytes songOrderFile(std::span<const std::string> songFiles) {
  Bytes list;
  for (const std::string& file : songFiles) {
    list.insert(list.end(), file.begin(), file.end());
    list.push_back('\n');
  }
  return list;
}

std::vector<std::string> readSongOrder(const InputFile& list) {
  std::vector<std::string> names;
  std::map<std::string, std::size_t> lineOf;  // by upper-case name
  const std::string_view text(reinterpret_cast<const char*>(list.bytes.data()), list.bytes.size());
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size();) {
    // Without a final LF, find gives npos and min cuts it to the text's end, so the last line
    // still counts.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view name = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so refusals give true line numbers.
    ++line;
    if (name.ends_with('\r')) name.remove_suffix(1);
    if (name.empty()) continue;
    // emplace leaves an existing entry alone, so first->second is the earlier line.
    if (const auto [first, added] = lineOf.emplace(upperCase(name), line); !added) {
      refuse(list.name, "line " + std::to_string(line) + " names " + std::string(name) +
                            " again, after line " + std::to_string(first->second));
    }
    names.emplace_back(name);
  }
  return names;
}

InputLimit songOrderLimit() {
  return {1 << 16, "a song list holds at most " + withThousands(1 << 16)};
}

}  // namespace debundle
