// The real bundle executable in a temporary folder: what it writes, prints
// and exits with, and the sample set through debundle and back.
#include <gtest/gtest.h>

#include <filesystem>

#include "bundle/sample_set.h"
#include "convert/archive_registry.h"
#include "support/archive_bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;

std::vector<std::string> with(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

TEST(BundleEndToEnd, SampleSetUnpacksAndPacksBackTheSame) {
  TempDir folder;
  const RunResult made = runBundle(folder.path(), {"sample"});
  ASSERT_EQ(made.exitStatus, 0) << made.errors;
  EXPECT_EQ(made.output.substr(0, made.output.find('\n')),
            (std::filesystem::path(".") / "WALLS.BND").string() + ": 366,169 bytes");
  for (const KnownArchive& archive : kArchives) {
    EXPECT_EQ(runRedirected(folder.path(), {std::string(archive.word)}).exitStatus, 0)
        << archive.word;
  }
  // Packing what debundle wrote gives the same archive again.
  for (const KnownArchive& archive : kArchives) {
    std::vector<std::string> args{std::string(archive.word)};
    for (const InputFile& file : samplePlainFiles(archive.kind)) args.push_back(file.name);
    const std::string again = "AGAIN." + std::string(archive.archiveName);
    const RunResult packed = runBundle(folder.path(), with(args, {"-o", again}));
    EXPECT_EQ(packed.exitStatus, 0) << archive.word << packed.errors;
    EXPECT_EQ(folder.read(again), folder.read(std::string(archive.archiveName))) << archive.word;
  }
}

TEST(BundleEndToEnd, RefusedInputWritesNothing) {
  TempDir folder;
  folder.write("WALLS.DAT", Bytes(10, 0));
  const RunResult result = runBundle(folder.path(), {"walls", "WALLS.DAT"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "bundle: WALLS.DAT: is 10 bytes long; it must be exactly 1,836,032\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"WALLS.DAT"});
}

TEST(BundleEndToEnd, AnExistingArchiveNeedsForce) {
  TempDir folder;
  folder.write("STORY.DAT", textBytes("new"));
  folder.write("STORY.BND", textBytes("old"));
  const RunResult kept = runBundle(folder.path(), {"story", "STORY.DAT"});
  EXPECT_EQ(kept.exitStatus, 1);
  EXPECT_EQ(kept.errors, "bundle: STORY.BND: exists; give --force to replace it\n");
  EXPECT_EQ(folder.read("STORY.BND"), textBytes("old"));
  const RunResult replaced = runBundle(folder.path(), {"story", "--force", "STORY.DAT"});
  EXPECT_EQ(replaced.exitStatus, 0);
  EXPECT_EQ(replaced.output, "STORY.BND: 260 bytes\n");
  EXPECT_EQ(folder.read("STORY.BND").size(), 260u);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"STORY.BND", "STORY.DAT"}));
}

TEST(BundleEndToEnd, CommandLine) {
  TempDir folder;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string outputStart;
    std::string errors;
  } cases[] = {
      {{}, 2, "Usage: bundle COMMAND", ""},
      {{"--help"}, 0, "Usage: bundle COMMAND", ""},
      {{"--version"}, 0, "bundle 1.0.0\n", ""},
      {{"walls", "--help"}, 0, "Usage: bundle walls WALLS.DAT [OPTIONS]\nPacks", ""},
      {{"unpack"}, 2, "", "bundle: unknown command unpack\nTry 'bundle --help'.\n"},
      {{"walls"}, 2, "", "bundle: usage: bundle walls WALLS.DAT\nTry 'bundle --help'.\n"},
      {{"walls", "-x"}, 2, "", "bundle: unknown option -x\nTry 'bundle --help'.\n"},
      {{"walls", "-o"}, 2, "", "bundle: -o needs a value\nTry 'bundle --help'.\n"},
      {{"walls", "MISSING.DAT"}, 1, "", "bundle: MISSING.DAT: cannot be read\n"},
      {{"list", "X.BIN"}, 1, "", "bundle: X.BIN: its kind is not told by its name; give --kind\n"},
      {{"list", "--kind", "maps", "X.BIN"},
       2,
       "",
       "bundle: unknown kind \"maps\"\nTry 'bundle --help'.\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = runBundle(folder.path(), c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(result.exitStatus, c.status) << what;
    EXPECT_EQ(result.output.substr(0, c.outputStart.size()), c.outputStart) << what;
    EXPECT_EQ(result.errors, c.errors) << what;
  }
  EXPECT_TRUE(folder.names().empty());
}

TEST(BundleEndToEnd, Preview) {
  TempDir folder;
  folder.write("BOARDS.DAT", Bytes(245760, 9));
  folder.write("BAD.PAL", Bytes(10));
  const RunResult refused =
      runBundle(folder.path(), {"preview", "BOARDS.DAT", "--palette", "BAD.PAL"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.errors, "bundle: BAD.PAL: is 10 bytes long; a palette is 768 bytes of RGB\n");
  const RunResult badScale = runBundle(folder.path(), {"preview", "BOARDS.DAT", "--scale", "9"});
  EXPECT_EQ(badScale.exitStatus, 2);
  EXPECT_EQ(badScale.errors, "bundle: --scale takes a number from 1 to 8\nTry 'bundle --help'.\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"BAD.PAL", "BOARDS.DAT"}));
  const RunResult drawn = runBundle(folder.path(), {"preview", "BOARDS.DAT", "--only", "0-9"});
  EXPECT_EQ(drawn.exitStatus, 0) << drawn.errors;
  const Bytes png = folder.read("BOARDS.png");
  EXPECT_EQ(drawn.output,
            "BOARDS.png: " + withThousands(static_cast<std::int64_t>(png.size())) + " bytes\n");
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
            (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

TEST(BundleEndToEnd, ListAndCheck) {
  TempDir folder;
  folder.write("songs.bnd", songArchive(2, {{"intro", 26}, {"con", 29}}, "abcdefg"));
  const RunResult listed = runBundle(folder.path(), {"list", "songs.bnd"});
  EXPECT_EQ(listed.exitStatus, 0);
  EXPECT_EQ(listed.output, "0\tintro\t26\t3\n1\tcon\t29\t4\n");
  const RunResult checked = runBundle(folder.path(), {"check", "songs.bnd"});
  EXPECT_EQ(checked.exitStatus, 1);
  EXPECT_EQ(checked.output,
            "songs.bnd: song 1 (\"con\"): debundle refuses the name (Bad file name)\n");
  folder.write("X.BIN", songArchive(1, {{"intro", 14}}, "abc"));
  const RunResult clean = runBundle(folder.path(), {"check", "--kind", "songs", "X.BIN"});
  EXPECT_EQ(clean.exitStatus, 0);
  EXPECT_EQ(clean.output, "X.BIN: unpacks cleanly, entries: 1\n");
}

}  // namespace
}  // namespace debundle
