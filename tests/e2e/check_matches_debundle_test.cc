// bundle check against debundle itself, both real executables, on the
// fuzzers' seed archives, cut short, and on a table of hostile archives:
// check must say what debundle does - the files it leaves with their sizes,
// and whether it stops, with the very report line it prints.
#include <gtest/gtest.h>

#include <map>

#include "support/hostile_archives.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;
using Sizes = std::map<std::string, std::size_t>;

// debundle's last line without its line end: "...Done." or the report.
std::string lastLine(const std::string& output) {
  std::string text = output.substr(0, output.size() - (output.ends_with("\r\n") ? 2 : 0));
  const std::size_t start = text.rfind("\r\n");
  return start == std::string::npos ? text : text.substr(start + 2);
}

struct CheckSays {
  Sizes files;
  std::optional<std::string> stop;  // the report debundle stops with
  bool warned = false;
};

// Reads check's lines "NAME: writes FILE, N bytes", "NAME: warning: ...",
// "NAME: debundle stops: REPORT".
CheckSays readCheck(const std::string& name, const std::string& output) {
  CheckSays says;
  const std::string prefix = name + ": ";
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    if (!line.starts_with(prefix)) continue;
    const std::string said = line.substr(prefix.size());
    if (said.starts_with("writes ")) {
      const std::size_t comma = said.find(", ");
      std::string digits;
      for (const char c : said.substr(comma + 2)) {
        if (c >= '0' && c <= '9') digits += c;
      }
      says.files[said.substr(7, comma - 7)] = std::stoul(digits);
    } else if (said.starts_with("warning: ")) {
      says.warned = true;
    } else if (said.starts_with("debundle stops: ")) {
      says.stop = said.substr(16);
    }
  }
  return says;
}

TEST(CheckMatchesDebundle, OnSeedsAndHostileArchives) {
  for (const HostileArchive& archive : hostileArchives()) {
    const KnownArchive& known = knownArchive(archive.kind);
    const std::string name(known.archiveName);
    TempDir folder;
    folder.write(name, archive.bytes);
    const RunResult checked = runBundle(folder.path(), {"check", name});
    ASSERT_EQ(folder.names(), std::vector<std::string>{name}) << "check wrote a file";
    const RunResult unpacked = runRedirected(folder.path(), {std::string(known.word)});
    const CheckSays says = readCheck(name, checked.output);

    Sizes left;
    for (const std::string& file : folder.names()) {
      if (file != name) left[file] = folder.read(file).size();
    }
    EXPECT_EQ(says.files, left) << archive.what;
    const bool stopped = unpacked.exitStatus != 0;
    EXPECT_EQ(says.stop.has_value(), stopped) << archive.what << "\n" << checked.output;
    // The report to the byte, failure place included; or "Done." at the end.
    const std::string last = lastLine(unpacked.output);
    if (stopped) {
      EXPECT_EQ(says.stop.value_or(""), last) << archive.what;
    } else {
      EXPECT_TRUE(last.ends_with("Done.")) << archive.what << ": " << last;
    }
    EXPECT_EQ(checked.exitStatus, stopped || says.warned ? 1 : 0) << archive.what;
    EXPECT_EQ(checked.errors, "") << archive.what;
  }
}

// A build that stands in for the native debundle (the WebAssembly one)
// prints the same bytes, failure places included, ends the same way and
// leaves the same files.
TEST(CheckMatchesDebundle, TheProgramUnderTestDoesWhatTheNativeOneDoes) {
  SKIP_UNDER_NATIVE();
  for (const HostileArchive& archive : hostileArchives()) {
    const KnownArchive& known = knownArchive(archive.kind);
    const std::vector<std::string> word{std::string(known.word)};
    TempDir native, underTest;
    native.write(std::string(known.archiveName), archive.bytes);
    underTest.write(std::string(known.archiveName), archive.bytes);
    const RunResult expected =
        runProgram(DEBUNDLE_EXE, native.path(), word, {}, StandardOutput::File);
    const RunResult result = runRedirected(underTest.path(), word);
    EXPECT_EQ(result.output, expected.output) << archive.what;
    EXPECT_EQ(result.exitStatus, expected.exitStatus) << archive.what;
    ASSERT_EQ(underTest.names(), native.names()) << archive.what;
    for (const std::string& name : native.names()) {
      EXPECT_EQ(underTest.read(name), native.read(name)) << archive.what << ": " << name;
    }
  }
}

}  // namespace
}  // namespace debundle
