// bundle: packs plain game files back into the archives that debundle
// unpacks, makes the sample archives, and lists and checks archives.
// main only reads the command line and files and writes results; every
// refusal is a BundleError, reported here once.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/archive_diff.h"
#include "bundle/archive_listing.h"
#include "bundle/archive_packer.h"
#include "bundle/bundle_files.h"
#include "bundle/folder_commands.h"
#include "bundle/game_folder.h"
#ifdef BUNDLE_PNG
#include "bundle/archive_export.h"
#include "bundle/image_files.h"
#include "bundle/image_import.h"
#include "bundle/palette_file.h"
#include "bundle/picture_import.h"
#include "bundle/png_writer.h"
#include "bundle/preview.h"
#endif
#ifdef BUNDLE_REPLACE
#include "bundle/entry_replacement.h"
#endif
#include "bundle/sample_set.h"
#include "bundle/story_line_ends.h"
#include "bundle/unpacking.h"
#include "convert/picture_format.h"
#include "convert/wall_board_format.h"

namespace debundle {
namespace {

constexpr int kRefused = 1;  // bad input, or an archive that check finds faulty
constexpr int kUsage = 2;    // a command line bundle does not understand

// One parsed command line. parseOptions fills it through the member pointers in Option, and the
// commands only read it. An empty optional means the option was not given, which differs from an
// option given an empty value.
struct Invocation {
  std::string_view synopsis;  // of the command
  std::vector<std::string> operands;
  std::optional<std::string> output;                         // -o PATH
  std::optional<std::string> kind;                           // --kind KIND
  std::optional<std::string> columns, scale, palette, only;  // preview's
  std::vector<std::string> added, removed, renamed;          // replace's, for songs
  bool force = false;
  bool empty = false;       // --empty
  bool keepLoneLf = false;  // --keep-lf
  bool dither = false;      // --dither
  bool numbers = false;     // preview's --numbers
  bool exact = false;       // --exact
  bool help = false;
};

// Kept apart from refusals so that main can answer it with its own message and exit status 2,
// whichever status the command has set for its refusals.
struct UsageError {
  std::string message;
};

// Passed both to raise and to the handler in main, so a usage error has one wording and one exit
// status.
int reportUsage(const UsageError& error) {
  std::cerr << "bundle: " << error.message << "\nTry 'bundle --help'.\n";
  return kUsage;
}

[[noreturn]] void refuseUsage(const std::string& message) {
  raise(UsageError{message}, reportUsage);
}

// Keeps the order of the command line, which the packers rely on wherever a file's place decides
// its entry. Without operands the result is empty, as --empty needs.
std::vector<InputFile> readInputs(const Invocation& call, const InputLimit& limit) {
  std::vector<InputFile> inputs;
  for (const std::string& path : call.operands) inputs.push_back(readInput(path, limit));
  return inputs;
}

// Writes the whole file or nothing, then tells what it wrote.
void writeFile(const Path& path, const Bytes& bytes, bool force) {
  // Checked before anything is written. The size is printed only after writeWhole has returned, so
  // a refused write is never reported as done.
  refuseIfExists(path, force);
  writeWhole(path, bytes, force);
  std::cout << path.string() << ": " << withThousands(static_cast<std::int64_t>(bytes.size()))
            << " bytes\n";
}

// Both bounds are inclusive. Commands call this before they index into operands, so a change to a
// bound must be matched by the indexing that follows it.
void expectOperands(const Invocation& call, std::size_t least, std::size_t most) {
  if (call.operands.size() < least || call.operands.size() > most) {
    refuseUsage("usage: bundle " + std::string(call.synopsis));
  }
}

#ifdef BUNDLE_PNG
// --palette FILE, read.
std::optional<Bytes> paletteOption(const Invocation& call) {
  // No value means that --palette was not given; callers then keep the default they already hold,
  // or pass the absence on.
  if (!call.palette) return std::nullopt;
  return readPalette(readInput(*call.palette, paletteLimit()));
}

// --palette and --dither: how images read from PNG files are matched.
ImageConversion conversionOf(const Invocation& call) {
  // Starts out with the grey palette that ImageConversion sets by default, so --dither without
  // --palette dithers towards greys.
  ImageConversion conversion;
  if (const std::optional<Bytes> palette = paletteOption(call)) conversion.palette = *palette;
  conversion.dither = call.dither;
  return conversion;
}

// Walls or boards from a folder of their images, as bundle export writes
// them.
std::optional<std::vector<InputFile>> imageFolderInputs(ArchiveKind kind, const Invocation& call) {
  // No value tells packing to read the operands as plain files instead. Kinds other than walls and
  // boards leave here before any folder is looked at.
  if (kind != ArchiveKind::Walls && kind != ArchiveKind::Boards) return std::nullopt;
  // A folder counts only as the sole operand. Anything else is taken as a file of ready indices,
  // and the two colour options are refused there rather than silently ignored.
  if (call.operands.size() != 1 || !isFolder(call.operands[0])) {
    // A .DAT file holds indices, which no palette changes.
    if (call.palette || call.dither)
      refuseUsage("--palette and --dither take a folder of PNG images");
    return std::nullopt;
  }
  // std::ref lends this object to the decoder instead of copying it, so all images share one
  // matcher. It lives until readImageFolder has returned, which is as long as the reference is
  // used.
  ImageImport import(conversionOf(call), std::cerr);
  return readImageFolder(call.operands[0], wallBoardVariant(kind), std::ref(import));
}
#endif

// A packing command: reads from `least` to `most` files (none only with
// --empty), packs them in memory with the archive's packer, then writes the
// archive to -o PATH or to its own name in the current folder.
std::function<int(const Invocation&)> packing(ArchiveKind kind, std::size_t least,
                                              std::size_t most) {
  // Captures by value, because the function is kept in kCommands long after the parameters of
  // packing are gone.
  return [=](const Invocation& call) {
    // --empty replaces the check on the number of files: with it there must be none, and the
    // command's own minimum of one no longer applies.
    if (call.empty && !call.operands.empty()) refuseUsage("--empty takes no files");
    if (!call.empty) expectOperands(call, least, most);
    std::optional<std::vector<InputFile>> images;
#ifdef BUNDLE_PNG
    images = imageFolderInputs(kind, call);
#endif
    // Images from a folder are already decoded and in order; otherwise each operand is read under
    // the size limit of its kind. With --empty this gives an empty list.
    std::vector<InputFile> inputs =
        images ? std::move(*images) : readInputs(call, plainFileLimit(kind));
    // inputs[0] exists, because the story command takes exactly one file and has no --empty
    // option. Giving it that option would need a check here.
    if (kind == ArchiveKind::Story) {
      inputs[0] = storyToPack(std::move(inputs[0]), call.keepLoneLf, std::cerr);
    }
#ifdef BUNDLE_PNG
    // Each picture is converted in its own slot, so the order of the operands stays the order of
    // the pictures.
    if (kind == ArchiveKind::Tanvo) {
      for (InputFile& input : inputs) input = pictureFromPng(std::move(input), std::cerr);
    }
#endif
    // The whole archive is built in memory first. A file that the packer refuses therefore leaves
    // an existing archive at the target as it was.
    const Bytes archive = packArchive(kind, inputs, {call.exact, &std::cerr});
    const std::string_view name = knownArchive(kind).archiveName;
    writeFile(call.output ? Path(*call.output) : Path(std::string(name)), archive, call.force);
    return 0;
  };
}

// No vector can hold more operands than this, so as the upper bound in expectOperands it means no
// limit.
constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

int sample(const Invocation& call) {
  expectOperands(call, 0, 1);
  const Path folder = call.operands.empty() ? Path(".") : Path(call.operands[0]);
  const std::vector<InputFile> archives = sampleArchives();
  // A pass of its own over all targets, before the folder is made. Checking only while writing
  // could leave some of the samples written when a later one turns out to exist.
  for (const InputFile& archive : archives) refuseIfExists(folder / archive.name, call.force);
  makeFolder(folder);
  for (const InputFile& archive : archives) {
    writeFile(folder / archive.name, archive.bytes, call.force);
  }
  return 0;
}

// The kind --kind names, if it is given.
std::optional<ArchiveKind> kindWord(const Invocation& call) {
  // No value means no --kind, which is different from a word that names no kind; that is a usage
  // error. refuseUsage does not return, so the function needs no return at its end.
  if (!call.kind) return std::nullopt;
  if (const auto kind = kindOfWord(*call.kind)) return *kind;
  refuseUsage("unknown kind \"" + *call.kind + "\"");
}

ArchiveKind kindOf(const Invocation& call) {
  // The count is checked first, so operands[0] is there both for this line and for list, which
  // reads it again after the call.
  expectOperands(call, 1, 1);
  return kindOfArchive(call.operands[0], kindWord(call));
}

// The entries as the archive's layout has them; where debundle would stop,
// also its report, and exit status 1.
int list(const Invocation& call) {
  const ArchiveKind kind = kindOf(call);
  const std::string& name = call.operands[0];
  const Bytes archive = readInput(name, archiveLimit()).bytes;
  // Printed before the trial unpacking, so the entries are shown even when debundle would stop on
  // the archive. The layout is read from the same bytes that are then unpacked.
  for (const std::string& entry : listEntries(kind, archive)) std::cout << entry << '\n';
  return unpackInMemory(kind, archive, [&](const Unpacking& unpacking) {
    if (!unpacking.failure) return 0;
    // Standard error does not wait for buffered standard output. Without the flush the report
    // could appear above the entries when both go to one terminal.
    std::cout.flush();
    std::cerr << "bundle: " << name << ": debundle stops: " << *unpacking.failure << '\n';
    return kRefused;
  });
}

// What debundle would write, what it does without a word, and how it ends.
int check(const Invocation& call) {
  expectOperands(call, 1, kAnyNumber);
  return checkArchives(call.operands, kindWord(call), std::cout, std::cerr);
}

// unpack and pack: from the folder named (this one without a name) into
// -o DIR (this one without it).
using FolderCommand = int (*)(const Path& from, const Path& into, const FolderChoices&,
                              std::ostream& out, std::ostream& errors);

std::function<int(const Invocation&)> onFolders(FolderCommand command) {
  // Copies the function pointer, so unpack and pack share this wrapper and differ only in the
  // command they pass in and the options they accept.
  return [=](const Invocation& call) {
    expectOperands(call, 0, 1);
    const Path from = call.operands.empty() ? Path(".") : Path(call.operands[0]);
    const Path into = call.output ? Path(*call.output) : Path(".");
    // The last value records that --palette or --dither was given at all, which the finished
    // import below no longer shows. The order must follow the members of FolderChoices.
    FolderChoices choices{call.force, call.keepLoneLf, call.exact,
                          call.palette.has_value() || call.dither};
#ifdef BUNDLE_PNG
    // Built before the command runs, so a palette that cannot be read is refused before any folder
    // is touched. unpack accepts neither colour option and so gets the defaults.
    ImageImport import(conversionOf(call), std::cerr);
    // Refers to the local `import`, which outlives the command called below. The choices must not
    // be kept beyond that call.
    choices.decodeImage = std::ref(import);
    choices.pictureFromPng = [](InputFile file) {
      return pictureFromPng(std::move(file), std::cerr);
    };
#endif
    return command(from, into, choices, std::cout, std::cerr);
  };
}

#ifdef BUNDLE_REPLACE
// "ENTRY=FILE" or "OLD=NEW": split at the first "=", both sides given.
std::pair<std::string, std::string> splitPair(std::string_view form, std::string_view text) {
  // Only the first "=" splits, so "3=a=b.gif" gives "3" and "a=b.gif": a file name may hold the
  // sign, an entry's name may not. "=a.gif" and "3=" are both usage errors.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
    refuseUsage("\"" + std::string(text) + "\" is not " + std::string(form));
  }
  return {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

// Writes over the archive itself unless -o names another file.
int replace(const Invocation& call) {
  // The first operand is the archive and the others are ENTRY=FILE pairs. None is needed after the
  // archive, since --add, --remove or --rename may be the whole change; the check further down
  // catches a call with no change at all.
  expectOperands(call, 1, kAnyNumber);
  const std::string& name = call.operands[0];
  const KnownFile known = knownFile(name);
  // The kind of the archive decides how large a replacement file may be, so it has to be known
  // before any of them is read.
  const InputLimit limit = entryFileLimit(known.kind);
  std::vector<std::pair<std::string, std::string>> named;
  for (std::size_t i = 1; i < call.operands.size(); ++i) {
    named.push_back(splitPair("ENTRY=FILE", call.operands[i]));
  }
  // The removed names are complete as given. Renames still have to be split, and the added songs
  // are read from disk only after the checks below.
  SongEdits edits{{}, call.removed, {}};
  for (const std::string& rename : call.renamed)
    edits.renamed.push_back(splitPair("OLD=NEW", rename));
  // Tests call.added as well, because edits.added is still empty at this point; without it, a call
  // with nothing but --add would be refused.
  if (named.empty() && edits.empty() && call.added.empty()) {
    refuseUsage("replace needs ENTRY=FILE, or for songs --add, --remove or --rename");
  }
  const bool images = known.kind == ArchiveKind::Walls || known.kind == ArchiveKind::Boards;
  // Comes before the archive and the palette are read, so a pointless option is refused without
  // that work.
  if (!images && (call.palette || call.dither)) {
    refuse(name, "holds no images for --palette or --dither");
  }
  // The archive is held in memory from here on, which is what allows the same path to be written
  // over at the end.
  const InputFile target = readInput(name, archiveLimit());
  ImageImport import(conversionOf(call), std::cerr);
  std::vector<EntryChange> changes;
  // Each replacement is brought into the form its kind stores before any entry is changed. One bad
  // file therefore ends the command with the archive untouched.
  for (const auto& [entry, file] : named) {
    InputFile input = readInput(file, limit);
    // A record keeps the story's line ends, as the story command packs them.
    if (known.kind == ArchiveKind::Story) {
      input = storyToPack(std::move(input), call.keepLoneLf, std::cerr);
    }
    // A PNG becomes palette indices here; a file without the PNG signature passes through
    // unchanged, as raw indices.
    if (images) input = import(std::move(input));
    if (known.kind == ArchiveKind::Tanvo) input = pictureFromPng(std::move(input), std::cerr);
    changes.push_back({entry, std::move(input)});
  }
  for (const std::string& song : call.added) edits.added.push_back(readInput(song, limit));
  // Works on the bytes in memory. Nothing has been written so far, so a refusal in here changes no
  // file.
  const Replaced replaced = replaceEntries(target, known, changes, edits, {call.exact, &std::cerr});
  for (const std::string& note : replaced.notes) std::cout << name << ": " << note << '\n';
  if (call.output) {
    writeFile(*call.output, replaced.bytes, call.force);
  } else {
    // Force is true because overwriting the archive is the purpose of the command. With -o the
    // target is another file, and the usual need for --force holds.
    writeFile(name, replaced.bytes, true);
  }
  return 0;
}
#endif

// Exit status 0 when the two unpack alike, 1 when they differ.
int diff(const Invocation& call) {
  expectOperands(call, 2, 2);
  const Path a(call.operands[0]);
  const Path b(call.operands[1]);
  // Both operands must be of one sort, since folders and single files are compared by different
  // functions. The message always names the second operand as the one that does not fit the first.
  const bool folders = isFolder(a);
  if (isFolder(b) != folders) {
    refuse(b.string(), folders ? "is not a folder, as " + a.string() + " is"
                               : "is a folder, and " + a.string() + " is not");
  }
  const std::vector<std::string> lines =
      folders ? folderDifferences(a, b)
              : fileDifferences(readInput(a.string(), archiveLimit()),
                                readInput(b.string(), archiveLimit()));
  for (const std::string& line : lines) std::cout << line << '\n';
  // Status 1 here means "they differ". A real refusal, such as an unreadable file, ends with 2
  // instead, because the entry for diff in kCommands sets refusedStatus to kUsage.
  return lines.empty() ? 0 : kRefused;
}

// preview and export write PNG files, with libpng: a build without libpng
// (the WebAssembly one) has neither command.
#ifdef BUNDLE_PNG

// A whole number from `least` to `most`, or a usage error naming the option.
// Digits alone: no sign, no blanks.
int numberOption(std::string_view option, std::string_view text, int least, int most) {
  // from_chars skips no blanks and takes no plus sign, but it does accept a minus, so "-0" would
  // pass as 0 without the test of the first character. "12x" fails because `end` stops at the x,
  // and a number too large for int sets `error`. The cast keeps isdigit defined for bytes above
  // 127.
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || error != std::errc() ||
      end != text.data() + text.size() || value < least || value > most) {
    refuseUsage(std::string(option) + " takes a number from " + std::to_string(least) + " to " +
                std::to_string(most));
  }
  return value;
}

// "N" or "A-B", each a number of an entry: the largest file, walls, holds
// 448 of them.
EntryRange rangeOption(std::string_view option, std::string_view text) {
  // "3-9" gives 3 and 9. "-5" has nothing before the dash and "3-" nothing after it, and
  // numberOption refuses the empty text in both.
  const std::size_t dash = text.find('-');
  const int most = kWalls.blockCount - 1;
  const int first = numberOption(option, text.substr(0, dash), 0, most);
  // Without a dash, substr(0, npos) has taken the whole text, so "5" is the range from 5 to 5.
  if (dash == std::string_view::npos) return {first, first};
  return {first, numberOption(option, text.substr(dash + 1), 0, most)};
}

// The options are checked before the source is read, so a mistyped number costs no decoding.
int preview(const Invocation& call) {
  expectOperands(call, 1, 1);
  SheetOptions options;
  if (call.columns)
    options.columns = numberOption("--columns", *call.columns, 1, kWalls.blockCount);
  if (call.scale) options.scale = numberOption("--scale", *call.scale, 1, 8);
  if (call.only) options.only = rangeOption("--only", *call.only);
  if (const std::optional<Bytes> palette = paletteOption(call)) options.palette = *palette;
  options.numbers = call.numbers;
  const InputFile source = readInput(call.operands[0], archiveLimit());
  const Images images = imagesOf(source);
  // A stop is not a refusal here: the images decoded before it are still drawn and written, and
  // the exit status stays 0.
  if (images.stop) {
    std::cerr << "bundle: " << source.name << ": debundle stops: " << *images.stop
              << "; drawn are the images it writes before\n";
  }
  const Bytes png = encodeIndexedPng(drawSheet(source, images.bytes, options));
  // WALLS.BND becomes WALLS.png in the current folder by default. A path given with -o is used as
  // it stands, with no extension changed or added.
  const Path target =
      call.output ? Path(*call.output) : Path(baseName(source.name)).replace_extension(".png");
  writeFile(target, png, call.force);
  return 0;
}

// Into -o DIR, this folder without it; nothing is written while any of the
// files is there, unless --force.
int exportFiles(const Invocation& call) {
  expectOperands(call, 1, 2);
  std::optional<EntryRange> range;
  // The text "N or A-B" stands in for an option's name, so that the usage message of numberOption
  // reads properly for an operand too.
  if (call.operands.size() == 2) range = rangeOption("N or A-B", call.operands[1]);
  const std::optional<Bytes> palette = paletteOption(call);
  const InputFile source = readInput(call.operands[0], archiveLimit());
  // All files are made in memory before the first is written, so an archive that cannot be
  // exported leaves nothing behind in the folder.
  const Exported exported = exportedFiles(source, range, palette);
  const Path into = call.output ? Path(*call.output) : Path(".");
  writeIntoFolder(into, exported.files, call.force);
  // Warnings come after the files are written: they do not hold the export back, and they leave
  // the exit status at 0.
  for (const std::string& warning : exported.warnings) {
    std::cerr << "bundle: " << source.name << ": warning: " << warning << '\n';
  }
  std::cout << "exported " << exported.what << " of " << source.name << " into " << into.string()
            << '\n';
  return 0;
}

#endif

// "walls, boards, ... or tanvo": the words --kind takes.
std::string kindWords() {
  std::string words;
  for (const KnownArchive& archive : kArchives) {
    // The last word is recognised by its address, so `archive` must stay a reference; a copy would
    // never match and the list would end in a comma instead of "or".
    if (!words.empty()) words += &archive == &kArchives.back() ? " or " : ", ";
    words += archive.word;
  }
  return words;
}

// An option a command takes: a flag, or one that takes the value named in
// `value` and stores it in `text`.
struct Option {
  std::string_view name;
  std::string_view value;  // "" for a flag
  std::string help;        // lines in the command's help
  // Each option sets exactly one of these three pointers to the member it fills. parseOptions
  // tests `flag`, then `list`, and takes `text` for granted otherwise, so an option with none set
  // would go through a null member pointer.
  std::optional<std::string> Invocation::*text = nullptr;
  bool Invocation::*flag = nullptr;
  std::vector<std::string> Invocation::*list = nullptr;  // given once or more
};

const Option kOutput{"-o", "PATH", "write to PATH instead of the default name in this folder",
                     &Invocation::output};
const Option kForce{"--force", "", "replace a file that exists (never without it)", nullptr,
                    &Invocation::force};
// The words are put together from kArchives at startup, so a new kind appears in the help by
// itself. This is why `help` is a std::string and not a view.
const Option kKind{"--kind", "KIND",
                   "read the archive as this kind, whatever its name:\n" + kindWords(),
                   &Invocation::kind};
const Option kColumns{"--columns", "N", "images per row (16)", &Invocation::columns};
const Option kScale{"--scale", "N", "pixels per image pixel, 1 to 8 (1)", &Invocation::scale};
const Option kOnly{"--only", "A-B", "only images A to B, or A alone, counted from 0",
                   &Invocation::only};
const Option kNumbers{"--numbers", "", "each image's number in its top left corner", nullptr,
                      &Invocation::numbers};
const Option kEmpty{"--empty", "", "write an archive of none, given no files", nullptr,
                    &Invocation::empty};
const Option kKeepLoneLf{"--keep-lf", "",
                         "keep each LF without a CR before it as a byte of the story\n"
                         "(otherwise a story whose lines end in LF alone is packed as\n"
                         "if each were CR LF, and one that mixes the two is refused)",
                         nullptr, &Invocation::keepLoneLf};
const Option kExact{"--exact", "",
                    "sounds only as WAV files of 8-bit mono PCM at 11,025 Hz;\n"
                    "any other is refused, not converted",
                    nullptr, &Invocation::exact};
// Has the same name and target as kOutput and differs only in its help. A command lists one
// variant of -o, never two, because the lookup by name stops at the first match.
const Option kFolderOutput{"-o", "DIR", "write into DIR instead of this folder (made if missing)",
                           &Invocation::output};
const Option kPalette{"--palette", "FILE",
                      "the colours: 768 bytes of RGB, 0-63 or 0-255 each, or\n"
                      "the palette of a PNG or a GIF (grey without one)",
                      &Invocation::palette};
const Option kDither{"--dither", "",
                     "match PNG colours to the palette with Floyd-Steinberg\n"
                     "dithering (without it, each pixel takes its nearest colour)",
                     nullptr, &Invocation::dither};

const Option kAdd{"--add", "FILE.TUN", "songs: add the song, after the others (repeatable)",
                  nullptr, nullptr,    &Invocation::added};
const Option kRemove{"--remove", "NAME",  "songs: remove the song (repeatable)",
                     nullptr,    nullptr, &Invocation::removed};
const Option kRename{"--rename", "OLD=NEW", "songs: rename the song (repeatable)",
                     nullptr,    nullptr,   &Invocation::renamed};
// The third variant of -o. kAllOptions needs only kOutput for all of them, as it is searched by
// name.
const Option kReplaceOutput{"-o", "PATH", "write to PATH instead of over ARCHIVE",
                            &Invocation::output};

// Every option of every command, for telling a misplaced one from a typo.
const std::array<const Option*, 15> kAllOptions{
    &kOutput, &kForce, &kKind,  &kColumns,    &kScale, &kOnly,   &kNumbers, &kPalette,
    &kDither, &kExact, &kEmpty, &kKeepLoneLf, &kAdd,   &kRemove, &kRename};
const std::array<const Option*, 2> kPackOptions{&kOutput, &kForce};
#ifdef BUNDLE_PNG
const std::array<const Option*, 4> kImagePackOptions{&kOutput, &kForce, &kPalette, &kDither};
#else
// Without libpng no image is matched to a palette, so the colour options drop out. The name stays
// defined so that the command table needs no condition for it.
const auto& kImagePackOptions = kPackOptions;
#endif
const std::array<const Option*, 3> kStoryOptions{&kOutput, &kForce, &kKeepLoneLf};
const std::array<const Option*, 3> kFileListOptions{&kOutput, &kForce, &kEmpty};
const std::array<const Option*, 4> kSoundsOptions{&kOutput, &kForce, &kEmpty, &kExact};
const std::array<const Option*, 2> kUnpackOptions{&kFolderOutput, &kForce};
#ifdef BUNDLE_PNG
const std::array<const Option*, 6> kFolderPackOptions{&kFolderOutput, &kForce,   &kKeepLoneLf,
                                                      &kExact,        &kPalette, &kDither};
#else
const std::array<const Option*, 4> kFolderPackOptions{&kFolderOutput, &kForce, &kKeepLoneLf,
                                                      &kExact};
#endif
const std::array<const Option*, 1> kSampleOptions{&kForce};
#ifdef BUNDLE_PNG
const std::array<const Option*, 7> kPreviewOptions{&kOutput, &kForce,   &kColumns, &kScale,
                                                   &kOnly,   &kNumbers, &kPalette};
const std::array<const Option*, 3> kExportOptions{&kFolderOutput, &kForce, &kPalette};
#endif
const std::array<const Option*, 1> kArchiveOptions{&kKind};
#ifdef BUNDLE_REPLACE
const std::array<const Option*, 9> kReplaceOptions{&kReplaceOutput, &kForce,  &kKeepLoneLf,
                                                   &kAdd,           &kRemove, &kRename,
                                                   &kPalette,       &kDither, &kExact};
#endif

// The native build has libpng and the audio libraries, the WebAssembly one
// neither.
#ifdef BUNDLE_PNG
constexpr std::string_view kImageFolderHelp =
    "Or a folder of the images as bundle export writes them: 000.png onwards, 64 x\n"
    "64 each, and for walls header.bin, the 1,024 bytes ahead of the images. An\n"
    "indexed PNG keeps its indices; any other has each pixel matched to the nearest\n"
    "palette colour by CIEDE2000, alpha composited over black.";
constexpr std::string_view kPackDetails =
    "Every archive whose plain files DIR (this folder without one) holds: songs in\n"
    "the order of SONGS.LST, then those it does not list in name order; sounds\n"
    "placed by their names, as .WAV, .FLAC, .OGG, .AIFF or .AIF files; pictures\n"
    "as 1.GIF or 1.PNG, and so on; walls and boards from WALLS.DAT and BOARDS.DAT,\n"
    "or from folders WALLS and BOARDS of their images, as bundle walls DIR takes\n"
    "them.";
#else
constexpr std::string_view kImageFolderHelp = "";
constexpr std::string_view kPackDetails =
    "Every archive whose plain files DIR (this folder without one) holds: songs in\n"
    "the order of SONGS.LST, then those it does not list in name order; sounds\n"
    "placed by their names.";
#endif

// One row of the command table. The views and the span own nothing; they point at literals and at
// the option arrays above, which last as long as the program.
struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;  // one line, for the tool's help
  std::string_view details;  // more lines for the command's own help
  std::span<const Option* const> options;
  std::function<int(const Invocation&)> run;
  // Only diff overrides this, because its status 1 already means that the two sides differ.
  int refusedStatus = kRefused;  // the exit status of a refusal
};

// run looks a command up here by name, and printHelp lists the commands in this order. The table
// stands below the options and their arrays because objects in one source file are initialised
// from top to bottom. An empty option list, as diff has, means the command accepts only help.
const Command kCommands[] = {
    {"walls", "walls WALLS.DAT", "Packs WALLS.DAT (1,836,032 bytes) into WALLS.BND.",
     kImageFolderHelp, kImagePackOptions, packing(ArchiveKind::Walls, 1, 1)},
    {"boards", "boards BOARDS.DAT", "Packs BOARDS.DAT (245,760 bytes) into BOARDS.BND.",
     kImageFolderHelp, kImagePackOptions, packing(ArchiveKind::Boards, 1, 1)},
    {"story", "story STORY.DAT", "Packs STORY.DAT into STORY.BND.",
     "A backslash line ends each record; line ends are CR LF.", kStoryOptions,
     packing(ArchiveKind::Story, 1, 1)},
    {"songs", "songs FILE.TUN...", "Packs up to 65 songs into SONGS.BND.",
     "Each song is named after its file, without .TUN, in upper case; two files\n"
     "whose names differ only in case are refused.",
     kFileListOptions, packing(ArchiveKind::Songs, 1, kAnyNumber)},
    {"sounds", "sounds FILE.WAV...", "Packs up to 33 sounds into SOUNDS.BND.",
#ifdef BUNDLE_AUDIO_CONVERSION
     "A WAV file of 8-bit mono PCM at 11,025 Hz is taken as it is; any other audio\n"
     "file that libsndfile reads (WAV, FLAC, Ogg, AIFF) is converted to that: its\n"
     "channels averaged, resampled, dithered to 8 bits, each conversion told.\n"
     "debundle names the sounds by their place: BATDIE.WAV first, then BLOWUP.WAV,\n"
     "... A file named after a sound (BARK.WAV, BARK.FLAC) goes to that sound's\n"
     "place, in any order; one of another name to its own place.",
#else
     "Each of 8-bit mono PCM at 11,025 Hz. debundle names the sounds by their place:\n"
     "BATDIE.WAV first, then BLOWUP.WAV, ... A file named after a sound goes to that\n"
     "sound's place, in any order; one of another name to its own place.",
#endif
     kSoundsOptions, packing(ArchiveKind::Sounds, 1, kAnyNumber)},
    {"tanvo", "tanvo 1.GIF 2.GIF 3.GIF", "Packs the three pictures into TANVO.BND.",
     "Each a GIF that giflib reads, stored as given and padded to its fixed size;\n"
     "debundle writes each back with the signature GIF87a. A PNG of any size is\n"
     "encoded as a GIF87a by giflib (its colours indexed, exactly up to 256).",
     kPackOptions, packing(ArchiveKind::Tanvo, kPictures.size(), kPictures.size())},
    {"unpack", "unpack [GAMEDIR]", "Unpacks every archive of a game folder.",
     "Each archive in GAMEDIR (this folder without one), named in any case, into\n"
     "the files debundle writes, and SONGS.LST, the songs in the archive's order.\n"
     "An archive debundle stops on writes nothing; the others are still unpacked.\n"
     "Exit status 1 if any failed.",
     kUnpackOptions, onFolders(unpackGame)},
    {"pack", "pack [DIR]", "Packs a folder of plain files into a game's archives.", kPackDetails,
     kFolderPackOptions, onFolders(packGame)},
    {"sample", "sample [DIR]", "Writes the six sample archives, of generated content.",
     "Into DIR, the current folder without one.", kSampleOptions, sample},
#ifdef BUNDLE_PNG
    {"preview", "preview FILE", "Draws walls or boards as a PNG contact sheet.",
     "Reads WALLS.DAT or BOARDS.DAT, or WALLS.BND or BOARDS.BND decoded in memory, and\n"
     "writes its 64 x 64 images in a grid to FILE.png unless -o names it: an indexed\n"
     "PNG whose pixels keep their images' palette indices.",
     kPreviewOptions, preview},
    {"export", "export FILE [N | A-B]", "Writes what an archive holds as files to edit.",
     "Walls and boards (or WALLS.DAT, BOARDS.DAT): each image as a 64 x 64 indexed PNG\n"
     "with the whole palette in index order, 000.png, 001.png, ..., and WALLS.DAT's\n"
     "1,024-byte header as header.bin. Songs, sounds and pictures as debundle writes\n"
     "them; the story as STORY.DAT, or its records N or A-B as 000.txt, ...\n"
     "N or A-B chooses entries, counted from 0 as bundle list shows them (then no\n"
     "header.bin). Nothing is written while any of the files exists, unless --force.",
     kExportOptions, exportFiles},
#endif
    {"list", "list ARCHIVE", "Shows what an archive holds, one line per entry.",
     "Fields separated by tabs: index, name (where the format has one), offset,\n"
     "length, and for walls and boards the block's W and code-stream size.",
     kArchiveOptions, list},
    {"check", "check ARCHIVE...", "Tells what debundle would do with archives.",
     "Unpacks each in memory, writes nothing, and reports each inconsistency, at\n"
     "most 20 per archive, and a summary line; a folder stands for its archives.\n"
     "A single archive also shows each file it unpacks to.\n"
     "Exit status 0 only when debundle would unpack every one cleanly.",
     kArchiveOptions, check},
#ifdef BUNDLE_REPLACE
    {"replace", "replace ARCHIVE ENTRY=FILE...",
     "Replaces entries, keeping the others as they are.",
     "ENTRY=FILE: an image's number (from 0) and a 64 x 64 PNG or 4,096 raw bytes\n"
     "(a PNG's colours matched as bundle walls does), a sound's name and an audio\n"
     "file (converted as the sounds command does), a song's name and a .TUN file, a\n"
     "picture's number (1 to 3) and a GIF or PNG (as bundle tanvo takes it), or a\n"
     "story record's number (from 0) and its text. ARCHIVE may also be WALLS.DAT or\n"
     "BOARDS.DAT. The result is unpacked in memory and every other entry proven\n"
     "unchanged before anything is written; without -o, ARCHIVE is replaced whole.",
     kReplaceOptions, replace},
#endif
    {"diff",
     "diff A B",
     "Tells how two archives or game folders differ.",
     "Compares what they unpack to, entry by entry: one line per entry changed, added,\n"
     "removed or renamed. Exit status 0 when equal, 1 when they differ, 2 on error.",
     {},
     diff,
     kUsage},
};

// "-o PATH", "--force": an option as its help and its messages show it.
std::string spelled(const Option& option) {
  // An empty `value` marks a flag, which is shown by its name alone.
  std::string text(option.name);
  if (!option.value.empty()) {
    text += ' ';
    text += option.value;
  }
  return text;
}

using HelpRows = std::vector<std::pair<std::string, std::string_view>>;

// Two columns: the terms, then their help, each further help line indented
// under the first. A term too long for the column stands on a line of its
// own, its help under it.
void printTable(const HelpRows& rows) {
  // Longer terms are left out when the column is measured, so one long synopsis does not push all
  // the help to the right. Among the commands the widest that counts is "tanvo 1.GIF 2.GIF 3.GIF"
  // with 23 characters, so the help starts after 2 + 23 + 2 = 27.
  constexpr std::size_t kWidestColumn = 24;
  std::size_t widest = 0;
  for (const auto& row : rows) {
    if (row.first.size() <= kWidestColumn) widest = std::max(widest, row.first.size());
  }
  for (const auto& [term, help] : rows) {
    std::string left = term;
    // True only for terms above the limit, since every shorter one was counted in `widest`.
    // Clearing `left` makes the first help line start under the term, padded with blanks.
    if (left.size() > widest) {
      std::cout << "  " << left << '\n';
      left.clear();
    }
    std::string_view rest = help;
    for (;;) {
      // One line of help per pass. At the last line `end` is npos, so substr takes all that is
      // left and the loop ends. Clearing `left` turns the padding of each further line into blanks
      // only.
      const std::size_t end = rest.find('\n');
      left.resize(widest + 2, ' ');
      std::cout << "  " << left << rest.substr(0, end) << '\n';
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
      left.clear();
    }
  }
}

void printHelp() {
  std::cout << "Usage: bundle COMMAND [OPTIONS] [FILES]\n"
               "Packs plain game files into the archives that debundle unpacks.\n\nCommands:\n";
  HelpRows rows;
  for (const Command& command : kCommands) rows.emplace_back(command.synopsis, command.summary);
  printTable(rows);
  std::cout << "\nOptions:\n";
  printTable({{"-h, --help", "this help; after a command, that command's help"},
              {"--version", "the version"}});
}

void printCommandHelp(const Command& command) {
  std::cout << "Usage: bundle " << command.synopsis << " [OPTIONS]\n" << command.summary << '\n';
  if (!command.details.empty()) std::cout << command.details << '\n';
  HelpRows rows;
  // The row holds a view of option->help, which stays valid because the options live as long as
  // the program; the spelled term is a temporary and is moved into the row as a string.
  for (const Option* option : command.options) rows.emplace_back(spelled(*option), option->help);
  rows.emplace_back("-h, --help", "this help");
  std::cout << "\nOptions:\n";
  printTable(rows);
}

bool isHelp(std::string_view arg) {
  return arg == "-h" || arg == "--help";
}

// Compares whole names, so "--kind=walls" and "-oPATH" are not found and end up as unknown
// options. Returns null when there is no match.
const Option* optionNamed(std::span<const Option* const> options, std::string_view name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const Option* option) { return option->name == name; });
  return found == options.end() ? nullptr : *found;
}

// An option of another command: refused with the ones this command takes.
[[noreturn]] void refuseMisplaced(const Command& command, std::string_view arg) {
  // Stays empty for a command without options, and the message then ends after naming the option.
  std::string taken;
  for (const Option* option : command.options) {
    taken += (taken.empty() ? "" : ", ") + spelled(*option);
  }
  refuseUsage(std::string(command.name) + " takes no option " + std::string(arg) +
              (taken.empty() ? "" : "; it takes " + taken));
}

// Goes through the arguments once, and options and files may come in any order. The command's own
// options are tried before those of all commands, so an option known elsewhere gets a message
// saying what this command takes, and only a name found nowhere is called unknown.
Invocation parseOptions(const Command& command, std::span<char* const> args) {
  Invocation call;
  call.synopsis = command.synopsis;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (isHelp(arg)) {
      // Does not end the loop, so a faulty option elsewhere on the line is still refused before
      // any help is shown.
      call.help = true;
    } else if (const Option* option = optionNamed(command.options, arg)) {
      // The order of these tests matters: a flag takes no value, so it must be handled before the
      // check that another argument follows. That check in turn protects both uses of args[++i],
      // which take the next argument as it is, even when it starts with a dash.
      if (option->flag != nullptr) {
        call.*(option->flag) = true;
      } else if (i + 1 == args.size()) {
        refuseUsage(std::string(arg) + " needs a value");
      } else if (option->list != nullptr) {
        (call.*(option->list)).emplace_back(args[++i]);
      } else {
        // A repeated option overwrites the earlier value, so the last one counts; only the list
        // options above collect theirs.
        call.*(option->text) = args[++i];
      }
    } else if (optionNamed(kAllOptions, arg) != nullptr) {
      refuseMisplaced(command, arg);
    } else if (arg.starts_with('-') && arg.size() > 1) {
      refuseUsage("unknown option " + std::string(arg));
    } else {
      // A single "-" also arrives here and is treated as a file name.
      call.operands.emplace_back(arg);
    }
  }
  return call;
}

int run(std::span<char* const> args) {
  // Without arguments the help is printed too, but with status 2, so a script that passes nothing
  // by mistake does not see success.
  if (args.empty() || isHelp(args[0])) {
    printHelp();
    return args.empty() ? kUsage : 0;
  }
  if (std::string_view(args[0]) == "--version") {
    std::cout << "bundle " << DEBUNDLE_VERSION << '\n';
    return 0;
  }
  // c.name is a string_view, so this compares the characters and not the pointers.
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& c) { return c.name == args[0]; });
  if (command == std::end(kCommands)) refuseUsage("unknown command " + std::string(args[0]));
  // Set before the options are parsed and the command runs, so that each refusal from here on ends
  // with the status this command wants: 2 for diff, 1 for the others.
  refusalsEndWith(command->refusedStatus);
  // The command's own name is dropped, so the first operand is really the first file or folder.
  const Invocation call = parseOptions(*command, args.subspan(1));
  // Answered before the command runs, and it is the command that counts its operands, so "walls
  // --help" works without a file.
  if (call.help) {
    printCommandHelp(*command);
    return 0;
  }
  // Operand checks, reading and writing all happen in here. The status returned is the command's
  // own; usage errors and refusals leave by way of main instead.
  const int status = command->run(call);
  // What a command prints is its result (list and check exist to print it):
  // output that did not reach its file is a failure, not a success.
  std::cout.flush();
  // The flush has to come first: output still in the buffer has not yet met a full disk or a
  // closed pipe, and the stream would look intact.
  if (!std::cout) refuse("standard output", "cannot be written");
  return status;
}

}  // namespace
}  // namespace debundle

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as on every other system: lines end in LF alone.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // Leaves out the program's name, so args[0] in run is the command. argc must be at least 1, or
  // the length would wrap.
  const std::span<char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
  // A usage error, a refusal (a BundleError), a failure outside a debundle
  // run or a fault: one message, never a crash.
  return debundle::catchFailure(
      [&] {
        // The inner handler takes usage errors alone and turns them into status 2. Whatever else
        // ends the run is left to the outer one, where both a failure and a fault are reported
        // through reportRefusal.
        return debundle::catching<debundle::UsageError>([&] { return debundle::run(args); },
                                                        debundle::reportUsage);
      },
      {.report =
           [](const debundle::Failure& failure) { return debundle::reportRefusal(failure.what()); },
       .fault = debundle::reportRefusal});
}
