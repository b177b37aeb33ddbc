/*
 * Compares two lists of entries, two files or two game folders, and tells what changed from `a` to
 * `b` as lines of text. The work goes down in three layers: folderDifferences pairs the archives
 * of both folders by name, fileDifferences settles the kind of a pair and unpacks both, and
 * entryDifferences compares what came out. The lines come back up the same way, gaining the
 * archive's name on the way.
 */
#include "bundle/archive_diff.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "bundle/bundle_files.h"
#include "bundle/game_folder.h"

namespace debundle {
namespace {

// The names both lists hold, in the order of `entries`.
std::vector<std::string> sharedNames(const std::vector<Entry>& entries,
                                     const std::map<std::string, const Entry*>& other) {
  std::vector<std::string> names;
  for (const Entry& entry : entries) {
    if (other.contains(entry.name)) names.push_back(entry.name);
  }
  return names;
}

// The map points into `entries`, so that list must outlive it. Of two entries with one name the
// first is kept, as emplace does not replace.
std::map<std::string, const Entry*> byName(const std::vector<Entry>& entries) {
  std::map<std::string, const Entry*> named;
  for (const Entry& entry : entries) named.emplace(entry.name, &entry);
  return named;
}

}  // namespace

std::vector<std::string> entryDifferences(const std::vector<Entry>& a,
                                          const std::vector<Entry>& b) {
  const auto inA = byName(a);
  const auto inB = byName(b);
  std::vector<std::string> lines;
  // Entries of `b` whose name `a` lacks. A rename takes its entry out, so what is left after the
  // loop over `a` was added.
  std::vector<const Entry*> added;
  for (const Entry& entry : b) {
    if (!inA.contains(entry.name)) added.push_back(&entry);
  }
  for (const Entry& entry : a) {
    const auto other = inB.find(entry.name);
    if (other != inB.end()) {
      if (other->second->bytes != entry.bytes) lines.push_back(entry.name + " changed");
      continue;
    }
    // An entry gone whose bytes came back under a new name was renamed.
    const auto renamed = std::find_if(added.begin(), added.end(), [&](const Entry* candidate) {
      return candidate->bytes == entry.bytes;
    });
    if (renamed == added.end()) {
      lines.push_back(entry.name + " removed");
    } else {
      lines.push_back(entry.name + " renamed to " + (*renamed)->name);
      // One new entry answers for one lost entry only: when X and Y, of equal bytes, are gone and
      // Z has those bytes, X is renamed to Z and Y is removed.
      added.erase(renamed);
    }
  }
  for (const Entry* entry : added) lines.push_back(entry->name + " added");
  // Only shared names count here, so A, B, C against A, C is a removal and not another order.
  if (sharedNames(a, inB) != sharedNames(b, inA))
    lines.push_back("the entries are in another order");
  return lines;
}

std::vector<std::string> fileDifferences(const InputFile& a, const InputFile& b) {
  // A file whose name does not tell its kind is taken as of the other's.
  const std::optional<KnownFile> namedA = knownFileOf(a.name);
  const std::optional<KnownFile> namedB = knownFileOf(b.name);
  // When neither name tells a kind, knownFile refuses `a`, so both files have a kind from here on.
  const KnownFile knownA = namedA ? *namedA : namedB ? *namedB : knownFile(a.name);
  const KnownFile knownB = namedB.value_or(knownA);
  // An archive and its images file compare too: what it unpacks to, and
  // what that became.
  if (knownA.kind != knownB.kind) {
    refuse(b.name, "is not of the kind of " + a.name);
  }
  const std::string name = upperCase(baseName((namedA ? a : b).name));
  std::vector<std::string> lines;
  for (const std::string& line :
       entryDifferences(entriesOfFile(a, knownA), entriesOfFile(b, knownB))) {
    lines.push_back(name + ": " + line);
  }
  return lines;
}

std::vector<std::string> folderDifferences(const Path& a, const Path& b) {
  requireFolder(a);
  requireFolder(b);
  const FolderListing listedA(a);
  const FolderListing listedB(b);
  std::vector<std::string> lines;
  for (const KnownArchive& archive : kArchives) {
    // The name found goes into the path below, since the folder may spell it in another case than
    // archiveName.
    const std::optional<std::string> inA = listedA.find(archive.archiveName);
    const std::optional<std::string> inB = listedB.find(archive.archiveName);
    const std::string name(archive.archiveName);
    if (inA && inB) {
      const std::vector<std::string> more =
          fileDifferences(readInput((a / *inA).string(), archiveLimit()),
                          readInput((b / *inB).string(), archiveLimit()));
      lines.insert(lines.end(), more.begin(), more.end());
    } else if (inA || inB) {
      lines.push_back(name + ": only in " + (inA ? a : b).string());
    }
  }
  return lines;
}

}  // namespace debundle
