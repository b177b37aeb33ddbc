// The real debundle in a folder laid out by a hostile mod: links and special
// files at the names it reads and writes, archives larger than their format
// can address, and song names that are devices or that only the code page
// tells apart. Nothing outside the test's own folders may change.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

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

// The P's take the place of the address digits: tests compare against this only after
// withoutPlaces has gone over the program's output, so the real address never matters.
const std::string kPlace = " in module DEBUNDL  at address PPPP:PPPP\r\n";
// Must stay below kPlace: both strings are built at start-up in the order they are defined, and
// this one copies the other's text.
const std::string kAccessError = "Path/File access error" + kPlace;

#ifdef _WIN32
// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body.
// The code after it still has to be compiled out on Windows, where makeFifo does not exist.
#define NEEDS_FIFOS() GTEST_SKIP() << "Windows has no FIFOs in a folder"
#else
#define NEEDS_FIFOS()
#endif

// A link made by a case, or the reason this system cannot make it.
using MakeLink = std::function<std::error_code(const fs::path&)>;

// The target is captured by value because the link is made long after the caller's path is gone.
// It is stored in the link as given, so a relative target is looked up from the link's own folder,
// and it need not exist.
MakeLink symbolicLink(const fs::path& to) {
  return [to](const fs::path& at) {
    std::error_code error;
    // The overload with an error code does not throw, so a system without links leads to a skipped
    // case and not to a failed test.
    fs::create_symlink(to, at, error);
    return error;
  };
}

// Unlike a symbolic link, this needs a target that exists, on the same file system. Afterwards
// both names are the same file, and writing in place through one changes the other.
MakeLink hardLink(const fs::path& to) {
  return [to](const fs::path& at) {
    std::error_code error;
    fs::create_hard_link(to, at, error);
    return error;
  };
}

// Puts a link at the name of an output, runs the program, and checks both ends: the name must now
// be a plain file of its own, and the folder the link led to must be as it was.
TEST(HostileFolder, LinksAtOutputNamesAreReplacedNotWrittenThrough) {
  TempDir outside;
  outside.write("bashrc", textBytes("# the user's own"));
  outside.write("other", textBytes("kept"));
  // The song starts at 14, right after the directory: 2 bytes of count and 12 for the one entry.
  // With two songs the first start is 26.
  const Bytes songs = songArchive(1, {{"RC", 14}}, "song");
  const struct {
    const char* word;
    std::string archive;
    Bytes archiveBytes;
    // The song is RC, so the lower-case rc.tun also checks that an existing name is matched
    // whatever its case: where case counts, a new RC.TUN beside it would leave the link in place
    // and fail the type check.
    std::string output;
    MakeLink link;
  } cases[] = {
      {"songs", "SONGS.BND", songs, "rc.tun", symbolicLink(outside / "bashrc")},
      {"walls", "WALLS.BND", sampleArchive(ArchiveKind::Walls).bytes, "WALLS.DAT",
       symbolicLink(outside / "x")},  // leads nowhere
      {"songs", "SONGS.BND", songs, "RC.TUN", hardLink(outside / "other")},
  };
  // Counts the links that could be made, so that the test reports itself skipped, and not passed,
  // when no case ran.
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir folder;
    folder.write(c.archive, c.archiveBytes);
    if (const std::error_code error = c.link(folder / c.output)) {
      std::cout << "no link for " << c.output << " here: " << error.message() << '\n';
      continue;
    }
    ++made;
    const RunResult result = runRedirected(folder.path(), {c.word});
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    // symlink_status looks at the name itself. Following the link would find the regular file
    // behind it and pass even if the link were still there.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.output)));
    // A hard link is a regular file too, so the check above cannot tell it apart; a count of 1
    // shows that the name no longer shares its file with the outside one.
    EXPECT_EQ(fs::hard_link_count(folder / c.output), 1u);
    // A third name here, x, would mean that the link leading nowhere was followed and its target
    // created.
    EXPECT_EQ(outside.names(), (std::vector<std::string>{"bashrc", "other"}));
    EXPECT_EQ(outside.read("bashrc"), textBytes("# the user's own"));
    EXPECT_EQ(outside.read("other"), textBytes("kept"));
  }
  if (made == 0) GTEST_SKIP() << "this system makes no links here";
}

// Here the output name leads back to the archive being read, so writing through it would destroy
// the input. The program must fail and leave both names as they are.
TEST(HostileFolder, AnOutputThatIsItsOwnArchiveIsRefused) {
  const Bytes story = storyArchive({256}, storedRecord("Once"));
  const struct {
    const char* what;
    // A function that returns a MakeLink, because each case has a new folder and the archive's
    // path is known only inside the loop. The symbolic link can use the bare name, found beside
    // the link; a hard link to a bare name would be looked up from the test's current folder.
    std::function<MakeLink(const fs::path&)> link;  // given the archive
  } cases[] = {
      {"a symbolic link", [](const fs::path&) { return symbolicLink("STORY.BND"); }},
      {"a hard link", [](const fs::path& archive) { return hardLink(archive); }},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    folder.write("STORY.BND", story);
    // Two calls in a row: the first picks the target, the second makes the link at STORY.DAT. The
    // archive has to be written before this, as a hard link needs it to exist.
    if (const std::error_code error = c.link(folder / "STORY.BND")(folder / "STORY.DAT")) {
      std::cout << "no " << c.what << " here: " << error.message() << '\n';
      continue;
    }
    ++made;
    const RunResult result = runRedirected(folder.path(), {"story"});
    // No "Generating STORY.DAT..." comes before the error, so the refusal happens before the
    // output is announced.
    EXPECT_EQ(withoutPlaces(result.output), "\r\n" + kAccessError);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.read("STORY.BND"), story);
    // The link is still there and no temporary file is left beside it.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"STORY.BND", "STORY.DAT"}));
  }
  if (made == 0) GTEST_SKIP() << "this system makes no links here";
}

#ifndef _WIN32
// ASSERT_EQ returns from the function on failure, which is why this helper must return void.
void makeFifo(const fs::path& at) {
  ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
}
#endif

// Opening a FIFO in the usual way waits until the other end is opened too, so a program that opens
// one without looking would wait forever here. The archive's FIFO must be refused, while the
// output's is replaced.
TEST(HostileFolder, FifosNeverHang) {
  NEEDS_FIFOS();
#ifndef _WIN32
  TempDir folder;
  makeFifo(folder / "WALLS.BND");  // nobody ever writes to it
  const RunResult archive = runRedirected(folder.path(), {"walls"});
  EXPECT_EQ(withoutPlaces(archive.output), "\r\n" + kAccessError);
  EXPECT_EQ(archive.exitStatus, 1);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"WALLS.BND"});

  TempDir outputs;
  outputs.write("SONGS.BND", songArchive(1, {{"RC", 14}}, "song"));
  makeFifo(outputs / "RC.TUN");  // nobody ever reads from it
  const RunResult output = runRedirected(outputs.path(), {"songs"});
  EXPECT_EQ(output.output, "Generating RC.TUN\r\nDone.\r\n");
  // The song can be read back only because a plain file has taken the FIFO's place.
  EXPECT_EQ(outputs.read("RC.TUN"), textBytes("song"));
#endif
}

// The last song or record has no successor to mark its end and runs to the end of the archive, so
// stretching the file makes that one length huge. For the story it is 2^31 + 300 - 256 = 2^31 +
// 44, more than a signed 32-bit number holds.
TEST(HostileFolder, ArchivesPastWhatTheFormatAddressesFailWithoutWrapping) {
  const struct {
    const char* word;
    std::string archive;
    Bytes bytes;
    // The length the file is stretched to after its bytes are written; it needs a type wider than
    // 32 bits.
    std::uintmax_t size;
    std::string output;
  } cases[] = {
      // 2^32 + 786 bytes read as 786 would unpack cleanly.
      {"songs", "SONGS.BND", sampleArchive(ArchiveKind::Songs).bytes,
       (std::uintmax_t{1} << 32) + 786,
       "Generating INTRO.TUN\r\nGenerating CAVE.TUN\r\nGenerating BOSS.TUN\r\n"
       "Generating FINALE.TUN\r\n\r\nIllegal function call" +
           kPlace},
      // The final record's length past 2 GiB.
      {"story", "STORY.BND", storyArchive({256}, storedRecord("x")),
       (std::uintmax_t{1} << 31) + 300,
       "Generating STORY.DAT...\r\nIllegal function call" + kPlace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    TempDir folder;
    folder.write(c.archive, c.bytes);
    fs::resize_file(folder / c.archive, c.size);  // sparse: the zeros take no disk
    const RunResult result = runRedirected(folder.path(), {c.word});
    EXPECT_EQ(withoutPlaces(result.output), c.output);
    EXPECT_EQ(result.exitStatus, 1);
  }
}

// The names are refused on every system the test runs on, not only on Windows, so there is no
// platform switch here.
TEST(HostileFolder, SongNamesThatWindowsTakesForDevicesAreRefused) {
  const char* names[] = {
      "COM0",        "lpt0", "CONIN$", "conout$", "CLOCK$", "AUX  ",
      "COM\xFD",      // COM and a superscript two in code page 437
      "LPT\xC2\xB3",  // LPT and a superscript three in UTF-8
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TempDir folder;
    // Each song is one byte long: ok holds the byte at 26 and the device name the one at 27. The
    // good song comes first to show that work done before the refusal stays.
    folder.write("SONGS.BND", songArchive(2, {{"ok", 26}, {name, 27}}, "12"));
    const RunResult result = runRedirected(folder.path(), {"songs"});
    // The bad name gets no "Generating" line, so it is checked before the song is announced.
    EXPECT_EQ(withoutPlaces(result.output), "Generating ok.TUN\r\n\r\nBad file name" + kPlace);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"OK.TUN", "SONGS.BND"}));
  }
}

TEST(HostileFolder, NamesThatDifferOnlyAbove127StayTwoFiles) {
  // Not UTF-8: taken as UTF-8, both bytes would be the same replacement
  // character, and the second song would overwrite the first.
  TempDir folder;
  // Two one-byte songs, "1" and "2", so that the contents show which song ended up in which file.
  folder.write("SONGS.BND", songArchive(2, {{"\x82", 26}, {"\x8A", 27}}, "12"));
  const RunResult result = runRedirected(folder.path(), {"songs"});
  // The console gets the name bytes exactly as the archive stores them, whatever the file system
  // makes of them.
  EXPECT_EQ(result.output, "Generating \x82.TUN\r\nGenerating \x8A.TUN\r\nDone.\r\n");
#ifdef _WIN32
  // As code page 437 shows the bytes: e acute and e grave.
  const fs::path first = folder.path() / L"\u00E9.TUN", second = folder.path() / L"\u00E8.TUN";
#else
  const fs::path first = folder / "\x82.TUN", second = folder / "\x8A.TUN";  // as stored
#endif
  EXPECT_EQ(contentsOf(first), "1");
  EXPECT_EQ(contentsOf(second), "2");
}

// A cap on the size of a written file plays the full disk. The write fails partway, and the old
// archive must survive with no partial file beside it.
TEST(BundleInHostileFolder, AFullDiskKeepsTheOldArchive) {
  NEEDS_FILE_SIZE_LIMIT();
  TempDir folder;
  folder.write("STORY.DAT", sampleStory().bytes);
  folder.write("STORY.BND", textBytes("old"));
  // --force is given because STORY.BND exists; without it the run could be refused for that reason
  // and never reach the write.
  const RunResult story =
      runBundle(folder.path(), {"story", "--force", "STORY.DAT"}, std::uint64_t{100});
  EXPECT_EQ(story.exitStatus, 1);
  EXPECT_EQ(story.output, "");
  EXPECT_EQ(story.errors, "bundle: STORY.BND: no space left\n");
  EXPECT_EQ(folder.read("STORY.BND"), textBytes("old"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"STORY.BND", "STORY.DAT"}));

  TempDir samples;
  const RunResult sample = runBundle(samples.path(), {"sample"}, std::uint64_t{1000});
  EXPECT_EQ(sample.exitStatus, 1);
  // The path is built with fs::path because the separator after the dot differs between systems.
  EXPECT_EQ(sample.errors,
            "bundle: " + (fs::path(".") / "WALLS.BND").string() + ": no space left\n");
  EXPECT_TRUE(samples.names().empty());
}

// STORY.BND.part is a name the program might use while writing. When something of the user's
// already has it, the archive must still be packed and that entry left alone.
TEST(BundleInHostileFolder, TheTemporaryFileNeverTakesAUsersFile) {
  TempDir outside;
  outside.write("TARGET", textBytes("outside"));
  const struct {
    const char* what;
    std::function<void(const TempDir&)> make;
  } cases[] = {
      {"a file", [](const TempDir& dir) { dir.write("STORY.BND.part", textBytes("mine")); }},
      {"a read-only file",
       [](const TempDir& dir) {
         dir.write("STORY.BND.part", textBytes("mine"));
         // Read-only stops a program from writing into the file, but on POSIX systems not from
         // deleting or renaming it, since that depends on the folder's permissions.
         fs::permissions(dir / "STORY.BND.part", fs::perms::owner_read);
       }},
      {"a link",
       [&](const TempDir& dir) {
         std::error_code error;
         fs::create_symlink(outside / "TARGET", dir / "STORY.BND.part", error);
         // Without links this case repeats the first one, so the checks below still hold.
         if (error) dir.write("STORY.BND.part", textBytes("mine"));  // no links here
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    folder.write("STORY.DAT", sampleStory().bytes);
    c.make(folder);
    // Taken before the run because the link case may have fallen back to a plain file; the checks
    // below go by what is really there.
    const auto before = fs::symlink_status(folder / "STORY.BND.part").type();
    const RunResult result = runBundle(folder.path(), {"story", "STORY.DAT"});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    // Exactly these three names: whatever temporary file was used instead is gone.
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"STORY.BND", "STORY.BND.part", "STORY.DAT"}));
    EXPECT_EQ(fs::symlink_status(folder / "STORY.BND.part").type(), before);
    if (before == fs::file_type::regular) {
      EXPECT_EQ(folder.read("STORY.BND.part"), textBytes("mine"));
    }
    EXPECT_EQ(outside.read("TARGET"), textBytes("outside"));
  }
}

// Two processes pack different boards to the same output at once. The result must be one complete
// archive, byte for byte, and never parts of both.
TEST(BundleInHostileFolder, ConcurrentWritersNeverMixAnArchive) {
  TempDir folder;
  const Bytes boards = sampleBoards().bytes;
  Bytes other = boards;
  // Same length as the boards but a single value throughout, so it packs to a different size.
  std::fill(other.begin(), other.end(), 7);
  folder.write("A.DAT", boards);
  folder.write("B.DAT", other);
  ASSERT_EQ(runBundle(folder.path(), {"boards", "A.DAT", "-o", "A.BND"}).exitStatus, 0);
  ASSERT_EQ(runBundle(folder.path(), {"boards", "B.DAT", "-o", "B.BND"}).exitStatus, 0);
  const Bytes packedA = folder.read("A.BND"), packedB = folder.read("B.BND");
  // With unequal sizes, a short archive written over a long one would leave a tail that matches
  // neither.
  ASSERT_NE(packedA.size(), packedB.size());
  // With --force both may win, one after the other; without it exactly one.
  for (const bool force : {true, false}) {
    // The outcome depends on timing, so the race is run several times.
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(std::string(force ? "--force" : "no --force") + ", round " +
                   std::to_string(round));
      std::vector<std::string> argsA{"boards", "A.DAT", "-o", "OUT.BND"};
      std::vector<std::string> argsB{"boards", "B.DAT", "-o", "OUT.BND"};
      if (force) {
        argsA.push_back("--force");
        argsB.push_back("--force");
      } else {
        // An OUT.BND left from the round before would make both runs refuse, and neither could
        // win.
        fs::remove(folder / "OUT.BND");
      }
      // Each thread writes only its own result, and both are joined before either is read, so no
      // lock is needed.
      RunResult first{}, second{};
      std::thread a([&] { first = runBundle(folder.path(), argsA); });
      std::thread b([&] { second = runBundle(folder.path(), argsB); });
      a.join();
      b.join();
      const Bytes out = folder.read("OUT.BND");
      EXPECT_TRUE(out == packedA || out == packedB);
      if (force) {
        EXPECT_TRUE(first.exitStatus == 0 || second.exitStatus == 0)
            << first.errors << second.errors;
      } else {
        // One status must be 0 and the other not: if both succeeded, one run overwrote the other
        // without being told to.
        EXPECT_NE(first.exitStatus, second.exitStatus) << first.errors << second.errors;
        // The archive on disk must be the one from the run that reported success.
        EXPECT_EQ(out, first.exitStatus == 0 ? packedA : packedB);
      }
    }
  }
  EXPECT_EQ(folder.names(),
            (std::vector<std::string>{"A.BND", "A.DAT", "B.BND", "B.DAT", "OUT.BND"}));
}

// Runs each command on a folder, a FIFO and a device in place of a file. Each must fail with the
// input's name and the reason, without waiting on it and without writing anything.
TEST(BundleInHostileFolder, InputsThatAreNoFilesAreRefusedByName) {
  TempDir folder;
  fs::create_directory(folder / "DIR");
  std::vector<std::pair<std::string, std::string>> inputs{{"DIR", "is a folder"}};
#ifndef _WIN32
  makeFifo(folder / "FIFO");  // nobody ever writes to it
  inputs.push_back({"FIFO", "is not a regular file"});
  // This device never comes to an end, so reading it whole would never finish.
  inputs.push_back({"/dev/zero", "is not a regular file"});
#endif
  // 60 images of 64 x 64 one-byte pixels make 245,760 bytes, a proper BOARDS.DAT, so that in the
  // palette commands only the palette is wrong.
  folder.write("BOARDS.DAT", Bytes(245760, 9));
  for (const auto& [input, reason] : inputs) {
    // Each archive's packing command (the pictures take three inputs), and
    // the commands that read an archive or a palette.
    std::vector<std::vector<std::string>> commands{
        {"list", "--kind", "walls", input},
        {"check", "--kind", "songs", input},
        {"preview", input},
        {"preview", "BOARDS.DAT", "--palette", input},
        {"export", input},
        {"export", "BOARDS.DAT", "--palette", input},
    };
    // Built from the registry, so an archive added there is covered here without a change.
    for (const KnownArchive& archive : kArchives) {
      std::vector<std::string> command{std::string(archive.word), input};
      if (archive.kind == ArchiveKind::Tanvo) command.insert(command.end(), {input, input});
      commands.push_back(command);
    }
    for (const auto& command : commands) {
      SCOPED_TRACE(command[0] + " " + input);
      // With libpng, walls and boards read a folder as their images.
      const bool imageFolder =
          input == "DIR" && (command[0] == "walls" || command[0] == "boards") && !wasiUnderTest();
      // skipCaseUnderWasi stands last in each condition, so it is asked only about the commands
      // and inputs it concerns.
      if (imageFolder ||
          ((command[0] == "preview" || command[0] == "export") &&
           skipCaseUnderWasi(command[0], kNoPreview)) ||
          (input.starts_with('/') &&
           skipCaseUnderWasi(input, "the current folder is all it reaches"))) {
        continue;
      }
      const RunResult result = runBundle(folder.path(), command);
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_EQ(result.errors, "bundle: " + input + ": " + reason + "\n");
    }
  }
  std::vector<std::string> unchanged{"BOARDS.DAT", "DIR"};  // nothing written
#ifndef _WIN32
  unchanged.push_back("FIFO");
#endif
  EXPECT_EQ(folder.names(), unchanged);
}

// The size alone must decide. The files have a false length of 3,000,000,000 bytes, and the peak
// memory shows that they were not loaded before being refused.
TEST(BundleInHostileFolder, AnInputTooLargeForItsFormatIsRefusedBeforeItIsRead) {
  TempDir folder;
  folder.write("1.GIF", textBytes("GIF89a"));
  fs::resize_file(folder / "1.GIF", 3'000'000'000);  // sparse: the zeros take no disk
  folder.write("BIG.BND", {});
  fs::resize_file(folder / "BIG.BND", 3'000'000'000);
  // The same 1.GIF meets a different limit in each of the first two cases, because the command
  // decides what the file is taken for.
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } cases[] = {
      {{"tanvo", "1.GIF", "1.GIF", "1.GIF"},
       "bundle: 1.GIF: is 3,000,000,000 bytes long; a picture file holds at most 16,777,216\n"},
      {{"songs", "1.GIF"},
       "bundle: 1.GIF: is 3,000,000,000 bytes long; a song holds at most 32,767\n"},
      {{"check", "--kind", "songs", "BIG.BND"},
       "bundle: BIG.BND: is 3,000,000,000 bytes long; an archive holds at most 14,681,856\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult result = runBundle(folder.path(), c.args);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.errors, c.errors);
#ifndef DEBUNDLE_SANITIZED  // the sanitizers' shadow memory is not the program's
    if (!skipCaseUnderWasi("its memory", "the memory measured is Node's, not the program's")) {
      // In kilobytes, so 32 MiB; one of the files read whole would take nearly 3 million.
      EXPECT_LT(result.peakKilobytes, 32 * 1024);
    }
#endif
  }
}

}  // namespace
}  // namespace debundle
