// One conversion, chosen at build time by FUZZ_CHOICE ('1' to '6'), on an
// in-memory archive that holds the fuzzer's bytes, through the same code
// as the program. Whatever the bytes, the conversion returns or raises one
// Failure with one of the system's messages, and writes only the files
// its format names, in the current folder, each within its format's size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/sound_extractor.h"
#include "platform/memory_host.h"
#include "shell/choice_table.h"
#include "shell/console.h"

namespace debundle {
namespace {

struct Rules {
  std::string_view archive;
  bool (*allowed)(const std::string& name, std::size_t size, bool complete);
};

bool exactly(const std::string& name, std::size_t size, bool complete, std::string_view expected,
             std::size_t full) {
  return name == expected && size <= full && (!complete || size == full);
}

constexpr Rules kRules[] = {
    {"WALLS.BND", [](const std::string& n, std::size_t s,
                     bool c) { return exactly(n, s, c, "WALLS.DAT", 1836032); }},
    {"BOARDS.BND", [](const std::string& n, std::size_t s,
                      bool c) { return exactly(n, s, c, "BOARDS.DAT", 245760); }},
    // At most 128 records of 32,766 bytes that may all be CRs, and separators.
    {"STORY.BND", [](const std::string& n, std::size_t s,
                     bool) { return n == "STORY.DAT" && s <= 128 * 65535u; }},
    {"SONGS.BND",
     [](const std::string& n, std::size_t s, bool) {
       return n.ends_with(".TUN") && n.find('/') == std::string::npos && s <= 32767;
     }},
    {"SOUNDS.BND",
     [](const std::string& n, std::size_t s, bool) {
       for (const std::string_view name : kSoundNames) {
         if (n == soundFileName(name)) return s <= 32811;
       }
       return false;
     }},
    {"TANVO.BND",
     [](const std::string& n, std::size_t s, bool c) {
       return exactly(n, s, c, "1.GIF", 7649) || exactly(n, s, c, "2.GIF", 8258) ||
              exactly(n, s, c, "3.GIF", 91033);
     }},
};

}  // namespace
}  // namespace debundle

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace debundle;
  const char id = FUZZ_CHOICE;
  const Rules& rules = kRules[id - '1'];
  MemoryHost host;
  host.addFile(std::string(rules.archive), {data, data + size});
  Console console(host);
  ArchiveFile archive(host);
  ArchiveFile output(host);
  const PowerTable powers = buildPowerTable();
  Conversion conversion{console, archive, output, powers};
  bool complete = false;
  try {
    choiceForKey(std::string_view(&id, 1))->convert(conversion);
    complete = true;
  } catch (const Failure& failure) {
    if (failureMessage(failure.code()).empty()) std::abort();
  }
  for (const auto& [name, file] : host.files) {
    if (name == rules.archive) {
      if (file.bytes.size() != size) std::abort();  // the archive is only read
    } else if (!rules.allowed(name, file.bytes.size(), complete)) {
      std::abort();
    }
  }
  return 0;
}
