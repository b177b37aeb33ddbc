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
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/archive_report.h"
#include "bundle/bundle_files.h"
#include "bundle/picture_packer.h"
#include "bundle/png_writer.h"
#include "bundle/preview.h"
#include "bundle/sample_set.h"
#include "bundle/song_packer.h"
#include "bundle/sound_packer.h"
#include "bundle/story_packer.h"
#include "bundle/wall_board_packer.h"

namespace debundle {
namespace {

namespace fs = std::filesystem;

constexpr int kRefused = 1;  // bad input, or an archive that check finds faulty
constexpr int kUsage = 2;    // a command line bundle does not understand

struct Invocation {
  std::string_view synopsis;  // of the command
  std::vector<std::string> operands;
  std::optional<std::string> output;                         // -o PATH
  std::optional<std::string> kind;                           // --kind KIND
  std::optional<std::string> columns, scale, palette, only;  // preview's
  bool force = false;
  bool help = false;
};

struct UsageError {
  std::string message;
};

std::vector<InputFile> readInputs(const Invocation& call, const InputLimit& limit) {
  std::vector<InputFile> inputs;
  for (const std::string& path : call.operands) inputs.push_back(readInput(path, limit));
  return inputs;
}

void refuseIfExists(const fs::path& path, bool force) {
  std::error_code ignored;
  if (!force && fs::exists(fs::symlink_status(path, ignored))) {
    refuse(path.string(), "exists; give --force to replace it");
  }
}

// Writes the whole file or nothing, then tells what it wrote.
void writeFile(const fs::path& path, const Bytes& bytes, bool force) {
  refuseIfExists(path, force);
  writeWhole(path, bytes, force);
  std::cout << path.string() << ": " << withThousands(static_cast<std::int64_t>(bytes.size()))
            << " bytes\n";
}

void expectOperands(const Invocation& call, std::size_t least, std::size_t most) {
  if (call.operands.size() < least || call.operands.size() > most) {
    throw UsageError{"usage: bundle " + std::string(call.synopsis)};
  }
}

// A packing command: reads its inputs, packs them in memory, then writes
// the archive to -o PATH or to its own name in the current folder.
using Packer = std::function<Bytes(std::span<const InputFile>)>;

int pack(const Invocation& call, std::string_view archiveName, const Packer& packer) {
  const Bytes archive = packer(readInputs(call, plainFileLimit(*kindOfFile(archiveName))));
  const fs::path target = call.output ? fs::path(*call.output) : fs::path(archiveName);
  writeFile(target, archive, call.force);
  return 0;
}

int packOne(const Invocation& call, std::string_view archiveName,
            const std::function<Bytes(const InputFile&)>& packer) {
  expectOperands(call, 1, 1);
  return pack(call, archiveName,
              [&](std::span<const InputFile> files) { return packer(files[0]); });
}

int sample(const Invocation& call) {
  expectOperands(call, 0, 1);
  if (call.output) throw UsageError{"sample takes a folder, not -o"};
  const fs::path folder = call.operands.empty() ? fs::path(".") : fs::path(call.operands[0]);
  const std::vector<InputFile> archives = sampleArchives();
  for (const InputFile& archive : archives) refuseIfExists(folder / archive.name, call.force);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) refuse(folder.string(), "cannot be made (" + error.message() + ")");
  for (const InputFile& archive : archives) writeFile(folder / archive.name, archive.bytes, true);
  return 0;
}

ArchiveKind kindOf(const Invocation& call) {
  expectOperands(call, 1, 1);
  if (call.kind) {
    if (const auto kind = kindOfWord(*call.kind)) return *kind;
    throw UsageError{"unknown kind \"" + *call.kind + "\""};
  }
  if (const auto kind = kindOfFile(call.operands[0])) return *kind;
  refuse(call.operands[0], "its kind is not told by its name; give --kind");
}

int list(const Invocation& call) {
  const ArchiveKind kind = kindOf(call);
  const ArchiveReport report =
      inspectArchive(kind, readInput(call.operands[0], archiveLimit()).bytes);
  for (const std::string& entry : report.entries) std::cout << entry << '\n';
  return 0;
}

int check(const Invocation& call) {
  const ArchiveKind kind = kindOf(call);
  const ArchiveReport report =
      inspectArchive(kind, readInput(call.operands[0], archiveLimit()).bytes);
  for (const std::string& problem : report.problems) {
    std::cout << call.operands[0] << ": " << problem << '\n';
  }
  if (!report.problems.empty()) return kRefused;
  std::cout << call.operands[0] << ": unpacks cleanly, entries: " << report.entries.size() << '\n';
  return 0;
}

// A whole number from `least` to `most`, or a usage error naming the option.
int numberOption(std::string_view option, const std::string& text, int least, int most) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::logic_error&) {
    used = 0;
  }
  if (used != text.size() || value < least || value > most) {
    throw UsageError{std::string(option) + " takes a number from " + std::to_string(least) +
                     " to " + std::to_string(most)};
  }
  return value;
}

int preview(const Invocation& call) {
  expectOperands(call, 1, 1);
  SheetOptions options;
  if (call.columns) options.columns = numberOption("--columns", *call.columns, 1, 448);
  if (call.scale) options.scale = numberOption("--scale", *call.scale, 1, 8);
  if (call.only) {
    const auto dash = call.only->find('-');
    if (dash == std::string::npos) throw UsageError{"--only takes a range A-B"};
    options.first = numberOption("--only", call.only->substr(0, dash), 0, 447);
    options.last = numberOption("--only", call.only->substr(dash + 1), 0, 447);
  }
  if (call.palette) options.palette = readPalette(readInput(*call.palette, paletteLimit()));
  const InputFile source = readInput(call.operands[0], archiveLimit());
  const Bytes png = encodePng(drawSheet(source, imagesOf(source), options));
  const fs::path target = call.output ? fs::path(*call.output)
                                      : fs::path(baseName(source.name)).replace_extension(".png");
  writeFile(target, png, call.force);
  return 0;
}

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;  // one line, for the tool's help
  std::string_view details;  // more lines for the command's own help
  std::function<int(const Invocation&)> run;
};

const std::array<Command, 10> kCommands{{
    {"walls", "walls WALLS.DAT", "Packs WALLS.DAT (1,836,032 bytes) into WALLS.BND.", "",
     [](const Invocation& call) {
       return packOne(call, "WALLS.BND",
                      [](const InputFile& dat) { return packWallsOrBoards(dat, kWalls); });
     }},
    {"boards", "boards BOARDS.DAT", "Packs BOARDS.DAT (245,760 bytes) into BOARDS.BND.", "",
     [](const Invocation& call) {
       return packOne(call, "BOARDS.BND",
                      [](const InputFile& dat) { return packWallsOrBoards(dat, kBoards); });
     }},
    {"story", "story STORY.DAT", "Packs STORY.DAT into STORY.BND.",
     "A backslash line ends each record; line ends are CR LF.",
     [](const Invocation& call) { return packOne(call, "STORY.BND", packStory); }},
    {"songs", "songs FILE.TUN...", "Packs up to 65 songs into SONGS.BND.",
     "Each song is named after its file, without .TUN.",
     [](const Invocation& call) { return pack(call, "SONGS.BND", packSongs); }},
    {"sounds", "sounds FILE.WAV...",
     "Packs up to 33 WAV files (8-bit mono PCM, 11,025 Hz) into SOUNDS.BND.",
     "debundle names the sounds by their place: BATDIE.WAV first, then BLOWUP.WAV, ...",
     [](const Invocation& call) { return pack(call, "SOUNDS.BND", packSounds); }},
    {"tanvo", "tanvo 1.GIF 2.GIF 3.GIF",
     "Packs the three pictures into TANVO.BND, each padded to its fixed size.",
     "debundle writes each back with the signature GIF87a.",
     [](const Invocation& call) {
       expectOperands(call, 3, 3);
       return pack(call, "TANVO.BND", packPictures);
     }},
    {"sample", "sample [DIR]", "Writes the six sample archives, made of generated content.", "",
     sample},
    {"preview", "preview FILE", "Draws the images of walls or boards as a PNG contact sheet.",
     "Reads WALLS.DAT or BOARDS.DAT, or WALLS.BND or BOARDS.BND decoded in memory, and\n"
     "writes its 64 x 64 images in a grid to FILE.png unless -o names it. Options:\n"
     "--columns N (16), --scale N (1 to 8), --only A-B (images A to B, from 0),\n"
     "--palette FILE (768 bytes of RGB, 0-63 or 0-255; grey without one).",
     preview},
    {"list", "list ARCHIVE", "Shows what an archive holds, one line per entry.",
     "Fields separated by tabs: index, name (where the format has one), offset, length,\n"
     "and for walls and boards the block's W and code-stream size.",
     list},
    {"check", "check ARCHIVE",
     "Unpacks an archive in memory, writes nothing, and reports each inconsistency.",
     "Exit status 0 only when debundle would unpack it cleanly.", check},
}};

// "walls, boards, ... or tanvo": the words --kind takes.
std::string kindWords() {
  std::string words;
  for (const KnownArchive& archive : kArchives) {
    if (!words.empty()) words += &archive == &kArchives.back() ? " or " : ", ";
    words += archive.word;
  }
  return words;
}

void printHelp() {
  std::cout << "Usage: bundle COMMAND [OPTIONS] [FILES]\n"
               "Packs plain game files into the archives that debundle unpacks.\n\nCommands:\n";
  for (const Command& command : kCommands) {
    std::printf("  %-26.*s %.*s\n", static_cast<int>(command.synopsis.size()),
                command.synopsis.data(), static_cast<int>(command.summary.size()),
                command.summary.data());
  }
  std::cout << "\nOptions:\n"
               "  -o PATH      write the archive to PATH instead of its name in this folder\n"
               "  --force      replace an archive that exists\n"
               "  --kind KIND  for list and check, when the archive's name does not tell:\n"
               "               "
            << kindWords()
            << "\n"
               "  --columns N, --scale N, --only A-B, --palette FILE: see bundle preview --help\n"
               "  --help       this help; after a command, that command's\n"
               "  --version    the version\n";
  std::fflush(stdout);
}

// The options that take a value, and where it goes.
struct ValueOption {
  std::string_view name;
  std::optional<std::string> Invocation::*field;
};

constexpr std::array<ValueOption, 6> kValueOptions{{
    {"-o", &Invocation::output},
    {"--kind", &Invocation::kind},
    {"--columns", &Invocation::columns},
    {"--scale", &Invocation::scale},
    {"--palette", &Invocation::palette},
    {"--only", &Invocation::only},
}};

Invocation parseOptions(std::span<char* const> args) {
  Invocation call;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value = [&]() -> std::string {
      if (i + 1 == args.size()) throw UsageError{std::string(arg) + " needs a value"};
      return args[++i];
    };
    const auto valued = std::find_if(kValueOptions.begin(), kValueOptions.end(),
                                     [&](const ValueOption& option) { return option.name == arg; });
    if (valued != kValueOptions.end()) {
      call.*(valued->field) = value();
    } else if (arg == "--force") {
      call.force = true;
    } else if (arg == "--help") {
      call.help = true;
    } else if (arg.starts_with('-') && arg.size() > 1) {
      throw UsageError{"unknown option " + std::string(arg)};
    } else {
      call.operands.emplace_back(arg);
    }
  }
  return call;
}

int run(std::span<char* const> args) {
  if (args.empty() || std::string_view(args[0]) == "--help") {
    printHelp();
    return args.empty() ? kUsage : 0;
  }
  if (std::string_view(args[0]) == "--version") {
    std::cout << "bundle " << DEBUNDLE_VERSION << '\n';
    return 0;
  }
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const Command& c) { return c.name == args[0]; });
  if (command == kCommands.end()) throw UsageError{"unknown command " + std::string(args[0])};
  Invocation call = parseOptions(args.subspan(1));
  call.synopsis = command->synopsis;
  if (call.help) {
    std::cout << "Usage: bundle " << command->synopsis << " [OPTIONS]\n"
              << command->summary << '\n';
    if (!command->details.empty()) std::cout << command->details << '\n';
    return 0;
  }
  return command->run(call);
}

}  // namespace
}  // namespace debundle

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as on every other system: lines end in LF alone.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  try {
    return debundle::run(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  } catch (const debundle::BundleError& error) {
    std::cerr << "bundle: " << error.what() << '\n';
    return debundle::kRefused;
  } catch (const debundle::UsageError& error) {
    std::cerr << "bundle: " << error.message << "\nTry 'bundle --help'.\n";
    return debundle::kUsage;
  }
}
