// The real executable against a disk and streams that misbehave: a full
// disk, outputs and archives it may not use, standard output closed or
// unread; and its memory on every conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "bundle/sample_set.h"
#include "convert/archive_registry.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;
namespace fs = std::filesystem;

// A folder holding the six sample archives.
class FaultInjection : public ::testing::Test {
 protected:
  // Runs before each test, and every test has a fixture and folder of its own, so files left by
  // one are not seen by the next.
  void SetUp() override {
    for (const InputFile& archive : sampleArchives()) folder.write(archive.name, archive.bytes);
  }

  RunResult run(const std::string& word, StandardOutput output = StandardOutput::File) {
    return runRedirected(folder.path(), {word}, {}, output);
  }

  TempDir folder;
};

TEST_F(FaultInjection, FullDiskStopsWithDiskFull) {
  NEEDS_FILE_SIZE_LIMIT();
  // The last argument limits the size of a file the program may write, 10000 bytes, which stands
  // in for a disk that is full.
  const RunResult result = runRedirected(folder.path(), {"walls"}, {}, StandardOutput::File, 10000);
  EXPECT_EQ(withoutPlaces(result.output), "Generating WALLS.DAT...\r\nDisk full" + kPlace);
  EXPECT_EQ(result.exitStatus, 1);
  const Bytes walls = sampleWalls().bytes;
  // What fitted is kept: the file holds exactly the first 10000 bytes of the walls.
  EXPECT_EQ(folder.read("WALLS.DAT"), Bytes(walls.begin(), walls.begin() + 10000));
}

TEST_F(FaultInjection, FullDiskKeepsTheFilesFinishedBefore) {
  NEEDS_FILE_SIZE_LIMIT();
  const std::vector<InputFile> songs = sampleSongs();
  ASSERT_LT(songs[0].bytes.size(), 150u);  // INTRO fits, CAVE does not
  ASSERT_GT(songs[1].bytes.size(), 150u);
  // The limit counts for each file, not for their sum, so INTRO is written whole and the run stops
  // in CAVE. The songs after it are not begun.
  const RunResult result = runRedirected(folder.path(), {"songs"}, {}, StandardOutput::File, 150);
  EXPECT_EQ(withoutPlaces(result.output),
            "Generating INTRO.TUN\r\nGenerating CAVE.TUN\r\n\r\nDisk full" + kPlace);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(folder.read("INTRO.TUN"), songs[0].bytes);
  EXPECT_FALSE(fs::exists(folder.path() / "BOSS.TUN"));
}

TEST_F(FaultInjection, OutputsAndArchivesThatCannotBeUsed) {
  // Each case changes a folder that holds both WALLS.BND and an old WALLS.DAT. All three must end
  // in the same error.
  const struct {
    const char* what;
    std::function<void(const fs::path&)> arrange;
  } cases[] = {
      {"a read-only output",
       [](const fs::path& dir) {
         fs::permissions(dir / "WALLS.DAT", fs::perms::owner_read | fs::perms::group_read);
       }},
      {"a folder where the output goes",
       [](const fs::path& dir) {
         fs::remove(dir / "WALLS.DAT");
         fs::create_directory(dir / "WALLS.DAT");
       }},
      {"a folder where the archive is",
       [](const fs::path& dir) {
         fs::remove(dir / "WALLS.BND");
         fs::create_directory(dir / "WALLS.BND");
       }},
  };
  for (const auto& c : cases) {
    // `what` is a plain char pointer; comparing it as a string_view compares the text and not the
    // addresses.
    if (c.what == std::string_view("a read-only output") &&
        skipCaseUnderWasi(c.what, "WASI shows no permission bits")) {
      continue;
    }
    TempDir dir;
    // Three bytes will do for an archive, as the expected error comes from opening the files and
    // not from their contents.
    dir.write("WALLS.BND", {1, 2, 3});
    dir.write("WALLS.DAT", textBytes("old"));
    c.arrange(dir.path());
    const RunResult result = runRedirected(dir.path(), {"walls"});
    EXPECT_EQ(withoutPlaces(result.output), "\r\nPath/File access error" + kPlace) << c.what;
    EXPECT_EQ(result.exitStatus, 1) << c.what;
    // Holds for the read-only output and for the archive that is a folder: in neither may the old
    // output be emptied before the error is found. In the remaining case WALLS.DAT is itself a
    // folder.
    if (fs::is_regular_file(dir.path() / "WALLS.DAT")) {
      EXPECT_EQ(dir.read("WALLS.DAT"), textBytes("old")) << c.what;
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"WALLS.BND", "WALLS.DAT"})) << c.what;
  }
}

TEST_F(FaultInjection, UnwritableStandardOutputDoesNotStopAConversion) {
  for (const StandardOutput output : {StandardOutput::Closed, StandardOutput::BrokenPipe}) {
    const RunResult result = run("walls", output);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("WALLS.DAT"), sampleWalls().bytes);
    // Removed so that the second round cannot pass on the file that the first one wrote.
    fs::remove(folder.path() / "WALLS.DAT");
  }
}

TEST_F(FaultInjection, EveryConversionStaysUnder8MiB) {
#ifdef DEBUNDLE_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory is not the program's";
#endif
  SKIP_UNDER_WASI("the memory measured is Node's, not the program's");
  for (const KnownArchive& archive : kArchives) {
    const RunResult result = run(std::string(archive.word));
    EXPECT_EQ(result.exitStatus, 0) << archive.word;
    // The peak is in kilobytes, so the limit is 8192. Each conversion is a process of its own and
    // is measured by itself.
    EXPECT_LT(result.peakKilobytes, 8 * 1024) << archive.word;
  }
}

}  // namespace
}  // namespace debundle
