/*
 * Works on whole folders: unpackGame turns a game's archives into plain files, packGame turns
 * plain files back into archives, and checkArchives reports how archives unpack and writes no
 * files. Archives are looked for in the order of kArchives, by names found through a
 * FolderListing. Both writing commands gather their outputs in memory and hand them to
 * writeIntoFolder in one call, so a refusal before it leaves nothing written. Unpacking hands its
 * result to a continuation whose int becomes the status, so what must follow an unpacking belongs
 * inside that continuation.
 */
#include "bundle/folder_commands.h"

#include <algorithm>
#include <functional>

#include "base/ascii.h"
#include "base/failure.h"
#include "bundle/archive_entries.h"
#include "bundle/archive_listing.h"
#include "bundle/archive_packer.h"
#include "bundle/bundle_files.h"
#include "bundle/game_folder.h"
#include "bundle/song_order.h"
#include "bundle/sound_packer.h"
#include "bundle/story_line_ends.h"
#include "bundle/unpacking.h"
#include "convert/picture_extractor.h"

namespace debundle {
namespace {

std::string byteTotal(const std::vector<InputFile>& files) {
  std::int64_t total = 0;
  for (const InputFile& file : files) total += static_cast<std::int64_t>(file.bytes.size());
  // Only a total of exactly 1 takes the singular; an empty list gives "0 bytes".
  return withThousands(total) + (total == 1 ? " byte" : " bytes");
}

// "WALLS.BND, BOARDS.BND, ...": a name of each archive, from the table.
std::string namesOfAll(std::string_view KnownArchive::*name) {
  // The member pointer picks the column: archivesIn lists archiveName, packGame lists outputs.
  std::string names;
  for (const KnownArchive& archive : kArchives) {
    names += (names.empty() ? "" : ", ") + std::string(archive.*name);
  }
  return names;
}

// `known` points into kArchives and owns nothing; `path` has the name as the folder spells it,
// which may differ in case from the table's.
struct FoundArchive {
  const KnownArchive* known;
  Path path;
};

// The archives in `game`, in the table's order, found in any case.
std::vector<FoundArchive> archivesIn(const Path& game) {
  requireFolder(game);
  const FolderListing listing(game);
  std::vector<FoundArchive> found;
  for (const KnownArchive& archive : kArchives) {
    if (const auto name = listing.find(archive.archiveName))
      found.push_back({&archive, game / *name});
  }
  // Finding none is refused, so callers get at least one archive.
  if (found.empty()) {
    refuse(game.string(), "holds none of the archives " + namesOfAll(&KnownArchive::archiveName));
  }
  return found;
}

// One archive as unpack found it: the files debundle writes, or why it
// writes none.
struct UnpackedArchive {
  // Either `failure` is set and the files, song list and warnings are empty, or it is not set and
  // the files are what debundle writes. unpackGame relies on this when it gathers outputs without
  // looking at `failure`.
  FoundArchive archive;
  std::vector<InputFile> files;       // as debundle writes them
  std::optional<InputFile> songList;  // beside the songs
  std::vector<std::string> warnings;
  std::optional<std::string> failure;  // "FILE: reason"
};

UnpackedArchive unpackedArchive(const FoundArchive& found, const Unpacking& unpacking) {
  UnpackedArchive result{found, {}, std::nullopt, {}, std::nullopt};
  // A failure drops the files and warnings that came before it, so no part of a stopped archive
  // reaches the output folder.
  if (unpacking.failure) {
    result.failure = found.path.string() + ": debundle stops: " + *unpacking.failure;
    return result;
  }
  result.warnings = unpacking.warnings;
  std::vector<std::string> names;
  for (const WrittenFile& file : unpacking.files) {
    result.files.push_back({file.name, file.bytes});
    names.push_back(file.name);
  }
  // The archive's order of songs would be lost in a folder, so their names are kept, in the order
  // debundle writes them, in a list that songsInOrder reads when packing.
  if (found.known->kind == ArchiveKind::Songs) {
    result.songList = InputFile{std::string(kSongOrderName), songOrderFile(names)};
  }
  return result;
}

// Unpacks the archives `found` in turn into `unpacked`, then runs `finish`.
// Each archive is unpacked in the continuation of the one before it, so
// that where debundle's failure cannot return (base/failure.h) the rest
// are still unpacked and `finish` still decides the exit status.
int unpackEach(std::span<const FoundArchive> found, std::vector<UnpackedArchive>& unpacked,
               const std::function<int()>& finish) {
  // The end of the recursion: `finish` runs once, inside the innermost continuation, when each
  // archive has its result in `unpacked`.
  if (found.empty()) return finish();
  const FoundArchive& archive = found.front();
  // Stays empty when reading fails, which is how the code after the handler tells the two outcomes
  // apart.
  std::optional<Bytes> bytes;
  catching<BundleError>(
      [&] {
        bytes = readInput(archive.path.string(), archiveLimit()).bytes;
        return 0;
      },
      [&](const BundleError& error) {
        // A file that cannot be read becomes a failed result like any other, so the remaining
        // archives still get their turn.
        unpacked.push_back({archive, {}, std::nullopt, {}, std::string(error.what())});
        return 0;
      });
  // The recursion is kept outside `catching`: inside it, a BundleError from a later archive or
  // from `finish`, such as a refusal to write, would be recorded as a failure to read this
  // archive.
  if (!bytes) return unpackEach(found.subspan(1), unpacked, finish);
  return unpackInMemory(archive.known->kind, *bytes, [&](const Unpacking& unpacking) {
    // Added before going on to the next archive, so `unpacked` keeps the order of `found`.
    unpacked.push_back(unpackedArchive(archive, unpacking));
    return unpackEach(found.subspan(1), unpacked, finish);
  });
}

// The songs of `folder` in the list's order, then those it does not name
// in name order; what differs from the list is told on `errors`.
std::vector<std::string> songsInOrder(const Path& folder, const FolderListing& listing,
                                      std::vector<std::string> songs, std::ostream& errors) {
  const auto list = listing.find(kSongOrderName);
  // Without a list the songs keep the order they came in; plainNames passes them as the listing
  // gave them.
  if (!list) {
    if (!songs.empty()) {
      errors << "bundle: " << (folder / std::string(kSongOrderName)).string()
             << ": no such file; the songs are packed in name order\n";
    }
    return songs;
  }
  const Path listPath = folder / *list;
  std::vector<std::string> ordered;
  for (const std::string& listed : readSongOrder(readInput(listPath.string(), songOrderLimit()))) {
    // Names match in any case, but the folder's own spelling is what goes into the result, since
    // the file is opened by it.
    const auto song = std::find_if(songs.begin(), songs.end(), [&](const std::string& s) {
      return upperCase(s) == upperCase(listed);
    });
    if (song == songs.end()) {
      errors << "bundle: " << listPath.string() << ": " << listed
             << " is not in the folder; left out\n";
      continue;
    }
    ordered.push_back(*song);
    // Each song taken leaves `songs`, so it is packed once even if listed again, and what remains
    // after the loop is just the songs the list does not name. With A, B and C in the folder and a
    // list of C, A, the result is C, A, B.
    songs.erase(song);
  }
  for (const std::string& song : songs) {
    errors << "bundle: " << (folder / song).string() << ": not in " << *list
           << "; packed after the songs it lists, in name order\n";
  }
  ordered.insert(ordered.end(), songs.begin(), songs.end());
  return ordered;
}

// "1.PNG" for "1.GIF".
std::string pngNameOf(std::string_view gifName) {
  return std::string(gifName.substr(0, gifName.rfind('.'))) + std::string(kPngExtension);
}

// The file in the folder that stands for `picture`: 1.GIF, or where PNGs
// can be read 1.PNG, in any case; refused when both are there.
std::optional<std::string> pictureName(const Picture& picture, const Path& folder,
                                       const FolderListing& listing, const FolderChoices& choices) {
  const auto gif = listing.find(picture.fileName);
  // Without a PNG reader no PNG is looked for, so one lying beside the GIF neither stands in for
  // it nor causes a refusal.
  const auto png =
      choices.pictureFromPng ? listing.find(pngNameOf(picture.fileName)) : std::nullopt;
  if (gif && png) {
    refuse(folder.string(),
           "holds both " + *gif + " and " + *png + "; a picture is packed from one of them");
  }
  // Empty when neither is there; the caller decides whether that is an error.
  return gif ? gif : png;
}

// The names of the plain files of `kind` in the folder, in the order its
// packer takes them; nothing when the folder holds none of them.
std::optional<std::vector<std::string>> plainNames(ArchiveKind kind, const Path& folder,
                                                   const FolderListing& listing,
                                                   const FolderChoices& choices,
                                                   std::ostream& errors) {
  const KnownArchive& known = knownArchive(kind);
  switch (kind) {
    case ArchiveKind::Walls:
    case ArchiveKind::Boards:
    case ArchiveKind::Story: {
      // These kinds unpack to a single file, so `outputs` is that file's name and not a pattern
      // such as "*.TUN".
      const auto name = listing.find(known.outputs);
      if (!name) return std::nullopt;
      return std::vector<std::string>{*name};
    }
    case ArchiveKind::Songs: {
      std::vector<std::string> songs = listing.withExtension(kSongExtension);
      // A list of no songs asks for an archive of none.
      if (songs.empty() && !listing.find(kSongOrderName)) return std::nullopt;
      return songsInOrder(folder, listing, std::move(songs), errors);
    }
    case ArchiveKind::Sounds: {
      std::vector<std::string> sounds;
      // Sounds come grouped by extension, in the order of kSoundExtensions, so the order here says
      // nothing of a sound's place in the archive.
      for (const std::string_view extension : kSoundExtensions) {
        const std::vector<std::string> named = listing.withExtension(extension);
        sounds.insert(sounds.end(), named.begin(), named.end());
      }
      if (sounds.empty()) return std::nullopt;
      for (const std::string& sound : sounds) {
        // Checked for each sound before any is read: a file whose name gives no place stops the
        // packing instead of being left out.
        if (!soundPlace(sound)) {
          refuse((folder / sound).string(),
                 "is named after no sound, so bundle pack cannot tell its place; name it after "
                 "the sound it is (bundle sounds takes it by its position)");
        }
      }
      return sounds;
    }
    case ArchiveKind::Tanvo: {
      std::vector<std::string> pictures;
      // Only the first missing picture is kept, for the message. Whether it matters is known after
      // the loop: with no pictures at all the folder simply has none of this archive, while with
      // some but not all the packing is refused.
      std::optional<std::string_view> missing;
      // Going through kPictures, not the folder, gives the pictures in the table's order whatever
      // their names sort to.
      for (const Picture& picture : kPictures) {
        if (const auto name = pictureName(picture, folder, listing, choices)) {
          pictures.push_back(*name);
        } else if (!missing) {
          missing = picture.fileName;
        }
      }
      if (pictures.empty()) return std::nullopt;
      if (missing) {
        refuse((folder / upperCase(*missing)).string(),
               "no such file" +
                   (choices.pictureFromPng ? " (nor " + pngNameOf(*missing) + ")" : "") + "; " +
                   std::string(known.archiveName) + " takes all " +
                   std::to_string(kPictures.size()) + " pictures");
      }
      return pictures;
    }
  }
  return std::nullopt;
}

// The folder of images that stands for WALLS.DAT or BOARDS.DAT: WALLS or
// BOARDS in any case, looked for only where images can be read.
std::optional<Path> imageFolderOf(ArchiveKind kind, const Path& folder,
                                  const FolderListing& listing, const FolderChoices& choices) {
  if (!choices.decodeImage || (kind != ArchiveKind::Walls && kind != ArchiveKind::Boards)) {
    return std::nullopt;
  }
  const auto name = listing.find(upperCase(knownArchive(kind).word));
  // A plain file that happens to have the folder's name is passed over, and the .DAT file is then
  // looked for as usual.
  if (!name || !isFolder(folder / *name)) return std::nullopt;
  // Looked for only once the image folder is known to exist, so a .DAT file alone is no conflict.
  if (const auto dat = listing.find(knownArchive(kind).outputs)) {
    refuse(folder.string(), "holds both " + *dat + " and the folder " + *name + "; " +
                                std::string(knownArchive(kind).archiveName) +
                                " is packed from one of them");
  }
  return folder / *name;
}

// The plain files of `kind` in the folder, read, in the order its packer
// takes them; nothing when the folder holds none of them.
std::optional<std::vector<InputFile>> plainFiles(ArchiveKind kind, const Path& folder,
                                                 const FolderListing& listing,
                                                 const FolderChoices& choices,
                                                 std::ostream& errors) {
  // The image folder comes first; imageFolderOf has already refused a .DAT file beside it, so
  // returning here ignores nothing.
  if (const auto images = imageFolderOf(kind, folder, listing, choices)) {
    return readImageFolder(*images, wallBoardVariant(kind), choices.decodeImage);
  }
  const auto names = plainNames(kind, folder, listing, choices, errors);
  if (!names) return std::nullopt;
  std::vector<InputFile> files;
  for (const std::string& name : *names) {
    files.push_back(readInput((folder / name).string(), plainFileLimit(kind)));
  }
  if (kind == ArchiveKind::Story) {
    // For the story plainNames gives exactly one name, so files[0] exists and is the whole story.
    files[0] = storyToPack(std::move(files[0]), choices.keepLoneLf, errors);
  }
  if (kind == ArchiveKind::Tanvo && choices.pictureFromPng) {
    // Each picture passes through the reader, those found as GIFs included, and is replaced in
    // place, which keeps the order of kPictures.
    for (InputFile& file : files) file = choices.pictureFromPng(std::move(file));
  }
  return files;
}

// One problem of an archive, or its summary, as check prints it.
void printFor(std::ostream& out, const std::string& name, std::string_view text) {
  out << name << ": " << text << '\n';
}

// Prints the files if asked, then the warnings, then one closing line with the verdict. A failure
// takes precedence there over warnings, which have been printed above it either way.
void printCheck(const std::string& name, const Unpacking& unpacking, bool showWrites,
                std::ostream& out) {
  if (showWrites) {
    for (const WrittenFile& file : unpacking.files) {
      printFor(out, name,
               "writes " + file.name + ", " +
                   withThousands(static_cast<std::int64_t>(file.bytes.size())) + " bytes");
    }
  }
  const std::vector<std::string>& warnings = unpacking.warnings;
  for (std::size_t i = 0; i < std::min(warnings.size(), kProblemsShown); ++i) {
    printFor(out, name, "warning: " + warnings[i]);
  }
  // The warnings past the limit are only counted: three above kProblemsShown give one line for
  // those three.
  if (warnings.size() > kProblemsShown) {
    printFor(out, name,
             "and " + counted(warnings.size() - kProblemsShown, "more warning", "more warnings"));
  }
  const std::string count = counted(unpacking.files.size(), "file", "files");
  if (unpacking.failure) {
    printFor(out, name, "debundle stops: " + *unpacking.failure);
  } else if (!warnings.empty()) {
    printFor(out, name, "unpacks into " + count + ", with warnings");
  } else {
    printFor(out, name, "unpacks cleanly into " + count);
  }
}

// Where debundle's failure cannot return (base/failure.h), the program ends
// after the first archive it stops on, with check's status for it.
bool checkOne(const std::string& name, ArchiveKind kind, bool showWrites, std::ostream& out) {
  // Read outside the continuation, so a file that cannot be read throws to the caller, where
  // checkArchives reports it.
  const Bytes archive = readInput(name, archiveLimit()).bytes;
  // The continuation's 0 or 1 comes back as the result of unpackInMemory, and 0 means clean. The
  // printing is done inside it because control may not come back after a failure.
  return unpackInMemory(kind, archive, [&](const Unpacking& unpacking) {
           printCheck(name, unpacking, showWrites, out);
           return unpacking.clean() ? 0 : 1;
         }) == 0;
}

}  // namespace

// Unpacks each archive first, then writes all the files, then reports. An archive that fails does
// not hold back the others' files, but makes the status 1.
int unpackGame(const Path& game, const Path& into, const FolderChoices& choices, std::ostream& out,
               std::ostream& errors) {
  const std::vector<FoundArchive> found = archivesIn(game);
  std::vector<UnpackedArchive> unpacked;
  return unpackEach(found, unpacked, [&] {
    std::vector<InputFile> outputs;
    for (const UnpackedArchive& archive : unpacked) {
      // Failed archives need no test here: their file lists are empty and they have no song list.
      outputs.insert(outputs.end(), archive.files.begin(), archive.files.end());
      if (archive.songList) outputs.push_back(*archive.songList);
    }
    // Comes before the reports, so that a refusal to write is not preceded by lines saying the
    // files were unpacked.
    writeIntoFolder(into, outputs, choices.force);
    std::size_t failed = 0;
    std::size_t files = 0;
    for (const UnpackedArchive& archive : unpacked) {
      const std::string name = archive.archive.path.string();
      if (archive.failure) {
        errors << "bundle: " << *archive.failure << '\n';
        ++failed;
        continue;
      }
      for (const std::string& warning : archive.warnings) {
        errors << "bundle: " << name << ": warning: " << warning << '\n';
      }
      // The song list is named on the archive's line but left out of the file counts and byte
      // totals, as debundle does not write it.
      files += archive.files.size();
      out << name << ": " << counted(archive.files.size(), "file", "files") << ", "
          << byteTotal(archive.files) << (archive.songList ? ", and " + archive.songList->name : "")
          << '\n';
    }
    // With 5 archives of which 1 failed this reads "unpacked 4 of 5 archives into ...", ends in ";
    // 1 failed" and returns 1; with none failed the "of" part is left out.
    out << "unpacked " << (failed == 0 ? "" : std::to_string(unpacked.size() - failed) + " of ")
        << counted(unpacked.size(), "archive", "archives") << " into " << into.string() << ": "
        << counted(files, "file", "files")
        << (failed == 0 ? "" : "; " + std::to_string(failed) + " failed") << '\n';
    return failed == 0 ? 0 : 1;
  });
}

// Packs each kind whose plain files are in the folder, and writes only after the last is packed. A
// refusal over one kind therefore stops the command with none of the archives written.
int packGame(const Path& folder, const Path& game, const FolderChoices& choices, std::ostream& out,
             std::ostream& errors) {
  requireFolder(folder);
  const FolderListing listing(folder);
  // Choices that affect only image folders are refused when there is none, rather than silently
  // doing nothing.
  if (choices.imageChoices && !imageFolderOf(ArchiveKind::Walls, folder, listing, choices) &&
      !imageFolderOf(ArchiveKind::Boards, folder, listing, choices)) {
    refuse(folder.string(),
           "holds no folder WALLS or BOARDS of PNG images for --palette or --dither");
  }
  std::vector<InputFile> archives;
  for (const KnownArchive& known : kArchives) {
    const auto files = plainFiles(known.kind, folder, listing, choices, errors);
    // A kind with no plain files is passed over, so a folder may hold the files of just some
    // archives.
    if (!files) continue;
    archives.push_back({std::string(known.archiveName),
                        packArchive(known.kind, *files, {choices.exactSounds, &errors})});
  }
  // An archive of no songs counts as one, so a folder with only a song list gets past this.
  if (archives.empty()) {
    refuse(folder.string(), "holds the plain files of no archive (" +
                                namesOfAll(&KnownArchive::outputs) + ", " +
                                std::string(kSongOrderName) + ")");
  }
  writeIntoFolder(game, archives, choices.force);
  for (const InputFile& archive : archives) {
    out << (game / archive.name).string() << ": "
        << withThousands(static_cast<std::int64_t>(archive.bytes.size())) << " bytes\n";
  }
  out << "packed " << counted(archives.size(), "archive", "archives") << " into " << game.string()
      << '\n';
  return 0;
}

// Checks each operand, a folder standing for the archives in it, and returns 0 only if all of them
// were clean. Problems with one are printed and the rest still run, except where a failure in
// debundle ends the program.
int checkArchives(std::span<const std::string> operands, std::optional<ArchiveKind> kind,
                  std::ostream& out, std::ostream& errors) {
  // With a kind given, every operand is an archive of it, a folder none.
  const auto isFolderOfArchives = [&](const std::string& operand) {
    return !kind && isFolder(operand);
  };
  // The files an archive writes are listed only when it is the sole operand; for several, or for a
  // folder, just warnings and verdicts are printed.
  const bool single = operands.size() == 1 && !isFolderOfArchives(operands[0]);
  bool clean = true;
  // An archive that cannot be checked is told, and the others still are.
  const auto guarded = [&](const std::function<void()>& step) {
    catching<BundleError>(
        [&] {
          step();
          return 0;
        },
        [&](const BundleError& error) {
          // Pushes out the results printed so far, so that they appear before the error when both
          // streams go to one terminal.
          out.flush();
          errors << "bundle: " << error.what() << '\n';
          clean = false;
          return 0;
        });
  };
  for (const std::string& operand : operands) {
    guarded([&] {
      if (isFolderOfArchives(operand)) {
        for (const FoundArchive& found : archivesIn(operand)) {
          // Guarded again for each archive: with the outer guard alone, one unreadable archive
          // would skip the rest of its folder. The outer one still catches a folder that holds no
          // archives.
          guarded([&] {
            // checkOne stands to the left of &&, so it runs even when `clean` is already false;
            // the other way round, checking would stop at the first problem.
            clean = checkOne(found.path.string(), found.known->kind, false, out) && clean;
          });
        }
        return;
      }
      clean = checkOne(operand, kindOfArchive(operand, kind), single, out) && clean;
    });
  }
  return clean ? 0 : 1;
}

}  // namespace debundle
