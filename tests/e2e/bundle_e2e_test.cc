// The real bundle executable in a temporary folder: what it writes, prints
// and exits with, and the sample set through debundle and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "bundle/sample_set.h"
#include "convert/archive_registry.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;

std::vector<std::string> with(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  // `first` is taken by value, so the caller's list stays unchanged and can be used again.
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

TEST(BundleEndToEnd, SampleSetUnpacksAndPacksBackTheSame) {
  TempDir folder;
  const RunResult made = runBundle(folder.path(), {"sample"});
  ASSERT_EQ(made.exitStatus, 0) << made.errors;
  // The path is built with std::filesystem so that the expected separator is the platform's own.
  EXPECT_EQ(made.output.substr(0, made.output.find('\n')),
            (std::filesystem::path(".") / "WALLS.BND").string() + ": 366,169 bytes");
  // All archives are unpacked before any is packed, so the plain files that the second loop names
  // are already in the folder.
  for (const KnownArchive& archive : kArchives) {
    EXPECT_EQ(runRedirected(folder.path(), {std::string(archive.word)}).exitStatus, 0)
        << archive.word;
  }
  // Packing what debundle wrote gives the same archive again.
  for (const KnownArchive& archive : kArchives) {
    std::vector<std::string> args{std::string(archive.word)};
    for (const InputFile& file : samplePlainFiles(archive.kind)) args.push_back(file.name);
    // A name of its own keeps the original archive for the comparison and avoids the refusal to
    // replace an existing file.
    const std::string again = "AGAIN." + std::string(archive.archiveName);
    const RunResult packed = runBundle(folder.path(), with(args, {"-o", again}));
    EXPECT_EQ(packed.exitStatus, 0) << archive.word << packed.errors;
    EXPECT_EQ(folder.read(again), folder.read(std::string(archive.archiveName))) << archive.word;
  }
}

TEST(BundleEndToEnd, RefusedInputWritesNothing) {
  TempDir folder;
  // The right size is the converter's full output, 1024 + 448 * 4096 = 1,836,032 bytes, so 10
  // bytes are refused before an archive is created.
  folder.write("WALLS.DAT", Bytes(10, 0));
  const RunResult result = runBundle(folder.path(), {"walls", "WALLS.DAT"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "bundle: WALLS.DAT: is 10 bytes long; it must be exactly 1,836,032\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"WALLS.DAT"});
}

// debundle's own name checks decide, and their failure is bundle's refusal.
TEST(BundleEndToEnd, ASongNameThatDebundleRefusesWritesNothing) {
  TempDir folder;
  folder.write("A;B.TUN", textBytes("song"));
  const RunResult result = runBundle(folder.path(), {"songs", "A;B.TUN"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors,
            "bundle: A;B.TUN: debundle would refuse the song name \"A;B\" (Bad file name)\n");
  // The input is still the folder's one file: the name is checked before anything is written.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"A;B.TUN"});
}

TEST(BundleEndToEnd, AnExistingArchiveNeedsForce) {
  TempDir folder;
  folder.write("STORY.DAT", textBytes("new"));
  folder.write("STORY.BND", textBytes("old"));
  const RunResult kept = runBundle(folder.path(), {"story", "STORY.DAT"});
  EXPECT_EQ(kept.exitStatus, 1);
  EXPECT_EQ(kept.errors, "bundle: STORY.BND: exists; give --force to replace it\n");
  // The refusal must leave the old bytes alone, not merely report an error after replacing them.
  EXPECT_EQ(folder.read("STORY.BND"), textBytes("old"));
  const RunResult replaced = runBundle(folder.path(), {"story", "--force", "STORY.DAT"});
  EXPECT_EQ(replaced.exitStatus, 0);
  // The size is the 256-byte table, the 3 bytes of "new" and the one stored byte that a record has
  // beyond its text: 260.
  EXPECT_EQ(replaced.output, "STORY.BND: 260 bytes\n");
  EXPECT_EQ(folder.read("STORY.BND").size(), 260u);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"STORY.BND", "STORY.DAT"}));
}

TEST(BundleEndToEnd, CommandLine) {
  TempDir folder;
  // Status 2 means that the command line itself is wrong, and status 1 that the command was
  // understood but its input was refused. A call without arguments prints the usage text on
  // standard output, yet still counts as wrong.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string outputStart;
    std::string errors;
  } cases[] = {
      {{}, 2, "Usage: bundle COMMAND", ""},
      {{"--help"}, 0, "Usage: bundle COMMAND", ""},
      {{"--version"}, 0, "bundle " DEBUNDLE_VERSION "\n", ""},
      {{"walls", "--help"}, 0, "Usage: bundle walls WALLS.DAT [OPTIONS]\nPacks", ""},
      {{"unbundle"}, 2, "", "bundle: unknown command unbundle\nTry 'bundle --help'.\n"},
      {{"walls"}, 2, "", "bundle: usage: bundle walls WALLS.DAT\nTry 'bundle --help'.\n"},
      {{"walls", "-x"}, 2, "", "bundle: unknown option -x\nTry 'bundle --help'.\n"},
      {{"walls", "-o"}, 2, "", "bundle: -o needs a value\nTry 'bundle --help'.\n"},
      {{"walls", "MISSING.DAT"}, 1, "", "bundle: MISSING.DAT: no such file\n"},
      {{"list", "X.BIN"}, 1, "", "bundle: X.BIN: its kind is not told by its name; give --kind\n"},
      {{"list", "--kind", "maps", "X.BIN"},
       2,
       "",
       "bundle: unknown kind \"maps\"\nTry 'bundle --help'.\n"},
      {{"-h"}, 0, "Usage: bundle COMMAND", ""},
      {{"check"}, 2, "", "bundle: usage: bundle check ARCHIVE...\nTry 'bundle --help'.\n"},
      {{"list", "A.BND", "B.BND"},
       2,
       "",
       "bundle: usage: bundle list ARCHIVE\nTry 'bundle --help'.\n"},
      {{"list", "-h"}, 0, "Usage: bundle list ARCHIVE [OPTIONS]\nShows", ""},
      // Options belong to the commands that take them.
      {{"list", "SONGS.BND", "--scale", "3", "-o", "x", "--palette", "nope"},
       2,
       "",
       "bundle: list takes no option --scale; it takes --kind KIND\nTry 'bundle --help'.\n"},
      {{"check", "SONGS.BND", "--columns", "0"},
       2,
       "",
       "bundle: check takes no option --columns; it takes --kind KIND\nTry 'bundle --help'.\n"},
      {{"sample", "-o", "x"},
       2,
       "",
       "bundle: sample takes no option -o; it takes --force\nTry 'bundle --help'.\n"},
      {{"tanvo", "--kind", "walls"},
       2,
       "",
       "bundle: tanvo takes no option --kind; it takes -o PATH, --force\nTry 'bundle --help'.\n"},
      {{"preview", "--kind", "walls", "X.BND"},
       2,
       "",
       "bundle: preview takes no option --kind; it takes -o PATH, --force, --columns N, "
       "--scale N, --only A-B, --numbers, --palette FILE\nTry 'bundle --help'.\n"},
  };
  // The first argument labels a failed expectation; the case without arguments needs a label of
  // its own because args[0] does not exist there.
  for (const auto& c : cases) {
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    if (what == "preview" && skipCaseUnderWasi(what, kNoPreview)) continue;
    const RunResult result = runBundle(folder.path(), c.args);
    EXPECT_EQ(result.exitStatus, c.status) << what;
    // Compared as a prefix, so help texts can grow without changes here. An empty outputStart
    // matches any output, while the errors are compared in full.
    EXPECT_EQ(result.output.substr(0, c.outputStart.size()), c.outputStart) << what;
    EXPECT_EQ(result.errors, c.errors) << what;
  }
  // None of these calls may create a file. The folder starts empty, so the archives named above do
  // not exist, and the option and kind errors are reported without them.
  EXPECT_TRUE(folder.names().empty());
}

// An error outside bundle's own refusals, here the file system's on a name
// too long for it, is one line and exit status 1, not a crash.
TEST(BundleEndToEnd, AFileSystemErrorIsOneLine) {
  TempDir folder;
  folder.write("STORY.DAT", textBytes("hi\r\n"));
  // Common file systems limit one name to 255 bytes, so 300 is refused by the system and not by a
  // check on the command line.
  const RunResult result =
      runBundle(folder.path(), {"story", "STORY.DAT", "-o", std::string(300, 'a')});
  EXPECT_EQ(result.exitStatus, 1);
  // The system's wording differs between platforms, so the prefix, the single line end and the
  // status are checked, not the message itself.
  EXPECT_TRUE(result.errors.starts_with("bundle: ")) << result.errors;
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  EXPECT_EQ(folder.names(), std::vector<std::string>{"STORY.DAT"});
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A line counts when its line end is found, so text after the last '\n' is dropped: "a\nb" gives
  // just "a". Two line ends in a row give an empty line, which firstWordsUnder needs to find the
  // end of a section.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The first word of each line after `heading` up to the next empty line.
std::vector<std::string> firstWordsUnder(const std::string& help, const std::string& heading) {
  const std::vector<std::string> lines = linesOf(help);
  std::vector<std::string> words;
  auto line = std::find(lines.begin(), lines.end(), heading);
  // A missing heading gives an empty list, which then fails the comparison with the expected
  // words.
  if (line == lines.end()) return words;
  for (++line; line != lines.end() && !line->empty(); ++line) {
    // An entry is indented by exactly two spaces. Deeper lines continue the description above them
    // and are passed over.
    if (line->starts_with("  ") && (*line)[2] != ' ') {
      const std::string term = line->substr(2);
      // The term ends at a space or a comma, so "-o PATH" gives "-o" and "-h, --help" gives "-h".
      words.push_back(term.substr(0, term.find_first_of(" ,")));
    }
  }
  return words;
}

// The tool's help names every command; each command's help lists the options
// it takes and no others; no help line is wider than 80 columns.
TEST(BundleEndToEnd, HelpListsEachCommandsOwnOptionsWithin80Columns) {
  TempDir folder;
  const std::string help = runBundle(folder.path(), {"--help"}).output;
  EXPECT_EQ(runBundle(folder.path(), {"-h"}).output, help);
  const std::vector<std::string> commands = firstWordsUnder(help, "Commands:");
  // Each archive's packing command takes -o and --force.
  std::map<std::string, std::vector<std::string>> options{
      {"sample", {"--force", "-h"}},
      {"preview",
       {"-o", "--force", "--columns", "--scale", "--only", "--numbers", "--palette", "-h"}},
      {"export", {"-o", "--force", "--palette", "-h"}},
      {"list", {"--kind", "-h"}},
      {"check", {"--kind", "-h"}},
      {"replace",
       {"-o", "--force", "--keep-lf", "--add", "--remove", "--rename", "--palette", "--dither",
        "--exact", "-h"}},
      {"diff", {"-h"}},
  };
  // Gives all packing commands the common options first. Where a command takes more, the
  // assignments below replace its whole list, so they have to come after this loop.
  for (const KnownArchive& archive : kArchives) {
    options[std::string(archive.word)] = {"-o", "--force", "-h"};
  }
  options["story"] = {"-o", "--force", "--keep-lf", "-h"};
  options["songs"] = {"-o", "--force", "--empty", "-h"};
  options["sounds"] = {"-o", "--force", "--empty", "--exact", "-h"};
  options["unpack"] = {"-o", "--force", "-h"};
  options["pack"] = {"-o", "--force", "--keep-lf", "--exact", "-h"};
  // Images are read from PNG files only where bundle has libpng.
  if (!skipCaseUnderWasi("--palette and --dither", kNoPngInput)) {
    for (const std::string command : {"walls", "boards", "pack"}) {
      // Inserted before the last element because "-h" closes each list and the lists are compared
      // in order.
      options[command].insert(options[command].end() - 1, {"--palette", "--dither"});
    }
  }
  // A command that this build lacks must be missing from the help as well, so it is taken out of
  // the expected names before the comparison.
  if (skipCaseUnderWasi("preview", kNoPreview)) options.erase("preview");
  if (skipCaseUnderWasi("export", kNoPreview)) options.erase("export");
  if (skipCaseUnderWasi("replace", kNoReplace)) options.erase("replace");
  std::vector<std::string> named;
  for (const auto& entry : options) named.push_back(entry.first);
  // Compared as sets: the order of the commands in the help is free, but a command missing on
  // either side fails.
  EXPECT_EQ((std::set<std::string>(commands.begin(), commands.end())),
            (std::set<std::string>(named.begin(), named.end())));
  std::vector<std::string> helps{help};
  for (const std::string& command : commands) {
    const RunResult own = runBundle(folder.path(), {command, "--help"});
    EXPECT_EQ(own.exitStatus, 0) << command;
    EXPECT_EQ(runBundle(folder.path(), {command, "-h"}).output, own.output) << command;
    // This comparison is by order, so an option that moves within the help has to move in the
    // lists above too. at() throws for a command that has no list.
    EXPECT_EQ(firstWordsUnder(own.output, "Options:"), options.at(command)) << own.output;
    helps.push_back(own.output);
  }
  for (const std::string& text : helps) {
    // size() counts bytes, so a character outside ASCII would count as more than one column.
    for (const std::string& line : linesOf(text)) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(BundleEndToEnd, Preview) {
  SKIP_UNDER_WASI(kNoPreview);
  TempDir folder;
  // 60 boards of 4096 bytes make the 245,760 that a BOARDS.DAT holds, so the palette is what gets
  // refused here.
  folder.write("BOARDS.DAT", Bytes(245760, 9));
  folder.write("BAD.PAL", Bytes(10));
  const RunResult refused =
      runBundle(folder.path(), {"preview", "BOARDS.DAT", "--palette", "BAD.PAL"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.errors, "bundle: BAD.PAL: is 10 bytes long; a palette is 768 bytes of RGB\n");
  // Besides 9, which is above the range, these are texts that a lenient number parser would accept
  // in part or in full: a sign, a leading space, a trailing letter. The empty text is refused in
  // the same way.
  for (const char* scale : {"9", "+5", " 5", "5x", ""}) {
    const RunResult badScale =
        runBundle(folder.path(), {"preview", "BOARDS.DAT", "--scale", scale});
    EXPECT_EQ(badScale.exitStatus, 2) << scale;
    EXPECT_EQ(badScale.errors, "bundle: --scale takes a number from 1 to 8\nTry 'bundle --help'.\n")
        << scale;
  }
  // Neither the bad palette nor a bad scale may leave a PNG behind.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"BAD.PAL", "BOARDS.DAT"}));
  const RunResult drawn = runBundle(folder.path(), {"preview", "BOARDS.DAT", "--only", "0-9"});
  EXPECT_EQ(drawn.exitStatus, 0) << drawn.errors;
  // The compressed size can vary with the library that wrote it, so the expected text takes it
  // from the file itself.
  const Bytes png = folder.read("BOARDS.png");
  EXPECT_EQ(drawn.output,
            "BOARDS.png: " + withThousands(static_cast<std::int64_t>(png.size())) + " bytes\n");
  // These eight bytes are the signature that starts any PNG file.
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
            (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  // An archive that debundle stops in: the images before, and a note.
  Bytes archive = sampleArchive(ArchiveKind::Boards).bytes;
  // The length table stands at the start with two bytes per block, so block 2's entry is at byte
  // 4. Blocks 0 and 1 stay intact and can still be drawn.
  encodeInt16(&archive[2 * 2], -1);  // block 2's code stream cannot be made
  folder.write("BOARDS.BND", archive);
  const RunResult partial = runBundle(folder.path(), {"preview", "BOARDS.BND", "-o", "P.png"});
  // Drawing part of an archive counts as success and the stop is a note on standard error; list
  // and check return 1 for an archive that stops debundle.
  EXPECT_EQ(partial.exitStatus, 0);
  EXPECT_EQ(withoutPlaces(partial.errors),
            "bundle: BOARDS.BND: debundle stops: Illegal function call in module DEBUNDL  at "
            "address PPPP:PPPP; drawn are the images it writes before\n");
  EXPECT_TRUE(partial.output.starts_with("P.png: ")) << partial.output;
}

TEST(BundleEndToEnd, ListAndCheck) {
  TempDir folder;
  // A song entry takes 12 bytes, so the directory ends at 2 + 2 * 12 = 26. The first song runs
  // from 26 to 29 and the second to the end at 33, which gives the lengths 3 and 4. CON is a
  // device name under DOS, so it cannot name a file.
  folder.write("songs.bnd", songArchive(2, {{"intro", 26}, {"con", 29}}, "abcdefg"));
  const RunResult listed = runBundle(folder.path(), {"list", "songs.bnd"});
  EXPECT_EQ(listed.exitStatus, 1);
  // Both entries are listed although debundle stops at the second: list shows the directory, and
  // the failure goes to standard error.
  EXPECT_EQ(listed.output, "0\tintro\t26\t3\n1\tcon\t29\t4\n");
  EXPECT_EQ(
      withoutPlaces(listed.errors),
      "bundle: songs.bnd: debundle stops: Bad file name in module DEBUNDL  at address PPPP:PPPP\n");
  const RunResult checked = runBundle(folder.path(), {"check", "songs.bnd"});
  EXPECT_EQ(checked.exitStatus, 1);
  // For check the stop is part of its findings, so it is printed on standard output after the file
  // that was still written.
  EXPECT_EQ(withoutPlaces(checked.output),
            "songs.bnd: writes INTRO.TUN, 3 bytes\n"
            "songs.bnd: debundle stops: Bad file name in module DEBUNDL  at address PPPP:PPPP\n");
  // X.BIN does not tell its kind, so check needs --kind here. One entry puts the song at 2 + 12 =
  // 14.
  folder.write("X.BIN", songArchive(1, {{"intro", 14}}, "abc"));
  const RunResult clean = runBundle(folder.path(), {"check", "--kind", "songs", "X.BIN"});
  EXPECT_EQ(clean.exitStatus, 0);
  EXPECT_EQ(clean.output, "X.BIN: writes INTRO.TUN, 3 bytes\nX.BIN: unpacks cleanly into 1 file\n");
  // check reports what debundle writes without writing it, so no INTRO.TUN appears in the folder.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"X.BIN", "songs.bnd"}));
}

// A picture that giflib stops in: check names it and giflib's reason.
TEST(BundleEndToEnd, CheckWarnsOfAPictureThatDoesNotDecode) {
  TempDir folder;
  Bytes archive = sampleArchive(ArchiveKind::Tanvo).bytes;
  // 1.GIF takes the first 7,649 bytes, so 2.GIF starts there. Zeros from its byte 3,000 to its end
  // at 8,258 spoil the image data but leave its start and all three sizes as they were.
  std::fill(archive.begin() + 7649 + 3000, archive.begin() + 7649 + 8258, 0);  // in 2.GIF
  folder.write("TANVO.BND", archive);
  const RunResult checked = runBundle(folder.path(), {"check", "TANVO.BND"});
  // debundle itself unpacks this archive without stopping, yet a warning alone is enough for
  // status 1.
  EXPECT_EQ(checked.exitStatus, 1);
  EXPECT_EQ(checked.output,
            "TANVO.BND: writes 1.GIF, 7,649 bytes\n"
            "TANVO.BND: writes 2.GIF, 8,258 bytes\n"
            "TANVO.BND: writes 3.GIF, 91,033 bytes\n"
            "TANVO.BND: warning: 2.GIF does not decode as a GIF: Image is defective, decoding "
            "aborted\n"
            "TANVO.BND: unpacks into 3 files, with warnings\n");
}

// list and check exist to print: when that fails, so do they.
TEST(BundleEndToEnd, UnwritableStandardOutputFailsListAndCheck) {
  SKIP_UNDER_WASI("Node opens /dev/null for a closed standard output");
  TempDir folder;
  folder.write("SONGS.BND", sampleArchive(ArchiveKind::Songs).bytes);
  for (const char* command : {"list", "check"}) {
    const RunResult result = runProgram(bundleUnderTest(), folder.path(), {command, "SONGS.BND"},
                                        {}, StandardOutput::Closed);
    // The archive is a good one, so the status can come only from the output that could not be
    // written.
    EXPECT_EQ(result.exitStatus, 1) << command;
    EXPECT_EQ(result.errors, "bundle: standard output: cannot be written\n") << command;
  }
}

// An archive read as another kind than its name says is listed as that kind,
// and where debundle would stop on it, list says so.
TEST(BundleEndToEnd, ListAsAnotherKindSaysWhereDebundleStops) {
  TempDir folder;
  folder.write("WALLS.BND", sampleArchive(ArchiveKind::Walls).bytes);
  // --kind takes precedence over the kind that the name WALLS.BND tells.
  const RunResult listed = runBundle(folder.path(), {"list", "--kind", "songs", "WALLS.BND"});
  EXPECT_EQ(listed.exitStatus, 1);
  // Reading stops before the first entry, so there is nothing to list and the reason goes to
  // standard error.
  EXPECT_EQ(listed.output, "");
  EXPECT_EQ(withoutPlaces(listed.errors),
            "bundle: WALLS.BND: debundle stops: Subscript out of range in module DEBUNDL  at "
            "address PPPP:PPPP\n");
}

}  // namespace
}  // namespace debundle
