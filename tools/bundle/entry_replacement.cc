#include "bundle/entry_replacement.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "base/ascii.h"
#include "base/failure.h"
#include "bundle/archive_entries.h"
#include "bundle/archive_view.h"
#include "bundle/lzw_encoder.h"
#include "bundle/picture_packer.h"
#include "bundle/song_packer.h"
#include "bundle/sound_packer.h"
#include "bundle/story_packer.h"
#include "bundle/wall_board_packer.h"
#include "convert/block_decoder.h"
#include "convert/picture_format.h"
#include "convert/power_table.h"
#include "convert/song_format.h"
#include "convert/sound_format.h"
#include "convert/story_format.h"

namespace debundle {
namespace {

// What the entries of a kind are called, and how the user names one: a
// number for images and records, a file name (its extension optional, any
// case) for the others.
std::string_view nounOf(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Walls:
    case ArchiveKind::Boards:
      return "image";
    case ArchiveKind::Story:
      return "record";
    case ArchiveKind::Songs:
      return "song";
    case ArchiveKind::Sounds:
      return "sound";
    case ArchiveKind::Tanvo:
      return "picture";
  }
  return "";
}

// ".TUN" from "*.TUN"; nothing for kinds that unpack to one file.
std::string_view extensionOf(ArchiveKind kind) {
  const std::string_view outputs = knownArchive(kind).outputs;
  return outputs.starts_with('*') ? outputs.substr(1) : std::string_view();
}

std::optional<std::string> entryNameOf(ArchiveKind kind, std::string_view named) {
  const std::string_view extension = extensionOf(kind);
  if (!extension.empty()) {
    std::string name = upperCase(named);
    if (!name.ends_with(extension)) name += extension;
    return name;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(named.data(), named.data() + named.size(), number);
  if (named.empty() || named[0] < '0' || named[0] > '9' || error != std::errc() ||
      end != named.data() + named.size()) {
    return std::nullopt;
  }
  return std::string(nounOf(kind)) + " " + std::to_string(number);
}

// The place of the entry the user names, or a refusal naming the target.
std::size_t entryIndex(ArchiveKind kind, const InputFile& target, const std::vector<Entry>& entries,
                       std::string_view named) {
  const std::optional<std::string> name = entryNameOf(kind, named);
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return name && entry.name == *name; });
  if (found != entries.end()) return static_cast<std::size_t>(found - entries.begin());
  const std::string noun(nounOf(kind));
  std::string hint = "bundle list shows them";
  if (extensionOf(kind).empty()) {
    hint = "its " + noun + "s are 0 to " + std::to_string(entries.size() - headerEntries(kind) - 1);
  }
  refuse(target.name, "has no " + noun + " " + std::string(named) + "; " + hint);
}

// What entry `index` of `kind` unpacks to once it takes `file`.
Bytes unpackedForm(ArchiveKind kind, std::size_t index, const InputFile& file,
                   const SoundReading& sounds) {
  switch (kind) {
    case ArchiveKind::Walls:
    case ArchiveKind::Boards:
      if (file.bytes.size() != static_cast<std::size_t>(kImageSize)) {
        refuse(file.name, "is " + withThousands(std::ssize(file.bytes)) +
                              " bytes long; an image is exactly " + withThousands(kImageSize));
      }
      return file.bytes;
    case ArchiveKind::Story:
      if (std::search(file.bytes.begin(), file.bytes.end(), kStorySeparator.begin(),
                      kStorySeparator.end()) != file.bytes.end()) {
        refuse(file.name, "holds a backslash line, which would end the record there");
      }
      return file.bytes;
    case ArchiveKind::Songs:
      return file.bytes;
    case ArchiveKind::Sounds:
      return waveFile(soundSamples(file, sounds));
    case ArchiveKind::Tanvo: {
      Bytes picture = paddedPicture(file, index);
      std::copy(kPictureSignature.begin(), kPictureSignature.end(), picture.begin());
      return picture;
    }
  }
  return {};
}

// Marks an entry changed; one that is already is refused.
void touchOnce(const InputFile& target, const std::vector<Entry>& before, std::size_t index,
               std::set<std::size_t>& touched) {
  if (!touched.insert(index).second) {
    refuse(target.name, "its " + before[index].name + " is named by two changes");
  }
}

// The songs' edits, on the entries as they unpack: each names songs of the
// archive as it is; a song is changed at most once and never both removed
// and changed; new names are stored upper case, as debundle writes them.
void editSongs(const InputFile& target, const std::vector<Entry>& before, const SongEdits& edits,
               std::set<std::size_t>& touched, std::vector<Entry>& after) {
  const auto touch = [&](std::string_view named) {
    const std::size_t index = entryIndex(ArchiveKind::Songs, target, before, named);
    touchOnce(target, before, index, touched);
    return index;
  };
  for (const auto& [old, renamed] : edits.renamed) {
    after[touch(old)].name = *entryNameOf(ArchiveKind::Songs, renamed);
  }
  std::set<std::size_t> removed;
  for (const std::string& name : edits.removed) removed.insert(touch(name));
  for (const InputFile& song : edits.added) {
    const std::string name = upperCase(baseName(song.name));
    if (!name.ends_with(kSongExtension)) refuse(song.name, "is not a .TUN file");
    after.push_back({name, song.bytes});
  }
  for (auto index = removed.rbegin(); index != removed.rend(); ++index) {
    after.erase(after.begin() + static_cast<std::ptrdiff_t>(*index));
  }
  std::set<std::string> names;
  for (const Entry& song : after) {
    if (!names.insert(song.name).second) {
      refuse(target.name, "would hold two songs named " + song.name +
                              " (names in any case are one file on DOS)");
    }
  }
}

// Walls and boards: block j of the archive as stored.
struct StoredBlock {
  std::int16_t lastEntry;
  Bytes stream;

  bool operator==(const StoredBlock&) const = default;
};

std::vector<StoredBlock> storedBlocks(const ArchiveView& archive, const WallBoardVariant& variant) {
  std::vector<StoredBlock> blocks;
  std::int64_t offset = firstBlockOffset(variant);
  for (int j = 0; j < variant.blockCount; ++j) {
    const std::int16_t length = archive.int16At(variant.archiveHeader + kBlockLengthSize * j);
    blocks.push_back({archive.int16At(offset), archive.piece(offset + kBlockHeadSize, length)});
    offset += kBlockHeadSize + length;
  }
  return blocks;
}

StoredBlock encodedBlock(const Bytes& image) {
  EncodedBlock block = encodeBlock(image);
  return {block.lastEntry, std::move(block.stream)};
}

// The first block that does not decode to its image when the blocks are
// decoded in order, as debundle does: the dictionary and the image buffer
// carry over from block to block.
std::optional<std::size_t> firstMisfit(const std::vector<StoredBlock>& blocks,
                                       const std::vector<Entry>& images) {
  const PowerTable powers = buildPowerTable();
  BlockDecoder decoder(powers);
  decoder.startConversion();
  for (std::size_t j = 0; j < blocks.size(); ++j) {
    try {
      const ByteBuffer& decoded =
          decoder.decodeBlock(blocks[j].lastEntry, ByteBuffer::ofBytes(blocks[j].stream));
      if (!std::equal(images[j].bytes.begin(), images[j].bytes.end(), decoded.bytes().begin())) {
        return j;
      }
    } catch (const Failure&) {
      return j;
    }
  }
  return std::nullopt;
}

// Keeps every unchanged block whose decoding still gives its image; a block
// that relied on what the blocks before it left (the tail of the image
// buffer, or dictionary entries it never defined) is encoded anew when that
// changed.
Bytes rebuildWallsOrBoards(ArchiveKind kind, const InputFile& target,
                           const std::vector<Entry>& after,
                           const std::map<std::size_t, std::string>& changedBy,
                           std::vector<std::string>& notes) {
  const WallBoardVariant& variant = wallBoardVariant(kind);
  const std::size_t first = headerEntries(kind);
  const std::vector<Entry> images(after.begin() + static_cast<std::ptrdiff_t>(first), after.end());
  std::vector<StoredBlock> blocks = storedBlocks(ArchiveView(target.bytes), variant);
  std::set<std::size_t> encoded;
  for (const auto& [entry, file] : changedBy) {
    blocks[entry - first] = encodedBlock(images[entry - first].bytes);
    encoded.insert(entry - first);
  }
  while (const std::optional<std::size_t> misfit = firstMisfit(blocks, images)) {
    const std::size_t j = *misfit;
    const auto changed = changedBy.find(j + first);
    const std::string image = imageEntryName(static_cast<int>(j));
    const std::size_t consumed = encodeBlock(images[j].bytes).consumed;
    if (changed != changedBy.end()) {
      refuseUnfitImage(changed->second, static_cast<int>(j), consumed);
    }
    if (!encoded.insert(j).second) {
      refuse(target.name, image +
                              " relies on what the images before it leave, and no block of its own "
                              "holds it: " +
                              codesHold(consumed));
    }
    blocks[j] = encodedBlock(images[j].bytes);
    notes.push_back(image + " stored anew: its block relied on what the images before it left");
  }
  WallBoardWriter writer(
      std::span(after.front().bytes).first(static_cast<std::size_t>(variant.archiveHeader)));
  for (const StoredBlock& block : blocks) writer.addBlock(block.lastEntry, block.stream);
  return writer.finish();
}

// Where record k's stored bytes lie, as the story converter reads them:
// to the next entry, the final record to the archive's end.
struct StoredRange {
  std::int64_t start, end;
};

StoredRange storedRecord(const ArchiveView& archive, int k, bool final) {
  const std::int16_t start = archive.int16At(kStoryEntrySize * k);
  if (final) return {start, archive.size()};
  return {start,
          start + static_cast<std::int16_t>(archive.int16At(kStoryEntrySize * (k + 1)) - start)};
}

// The story packed from its records; every record that is unchanged keeps
// its last stored byte, which debundle never decodes.
Bytes rebuildStory(const InputFile& target, const std::vector<Entry>& before,
                   const std::vector<Entry>& after) {
  Bytes story = packStory({target.name, joinedEntries(ArchiveKind::Story, after)});
  const ArchiveView old(target.bytes);
  // Only where the records read back are those of the table: one that holds
  // a backslash line reads back as two.
  int records = 1;
  while (records < kStoryTableEntries && old.int16At(kStoryEntrySize * records) != 0) ++records;
  if (before.size() != static_cast<std::size_t>(records) || after.size() != before.size()) {
    return story;
  }
  const ArchiveView packed(story);
  for (int k = 0; k < records; ++k) {
    const bool final = k + 1 == records;
    const StoredRange was = storedRecord(old, k, final);
    if (after[k] != before[k] || was.end <= was.start) continue;
    story[static_cast<std::size_t>(storedRecord(packed, k, final).end - 1)] =
        old.at<1>(was.end - 1)[0];
  }
  return story;
}

// The songs packed under the names debundle writes them to, upper case.
Bytes rebuildSongs(const std::vector<Entry>& after) {
  std::vector<InputFile> songs;
  for (const Entry& song : after) songs.push_back({song.name, song.bytes});
  return packSongs(songs);
}

// Every sound is a WAV file of the sounds' own form by now.
Bytes rebuildSounds(const std::vector<Entry>& after) {
  std::vector<InputFile> sounds;
  for (const Entry& sound : after) sounds.push_back({sound.name, sound.bytes});
  return packSounds(sounds, {.exact = true});
}

// The archive as it was, with each changed picture in its place.
Bytes rebuildPictures(const Bytes& archive, const std::vector<Entry>& before,
                      const std::vector<Entry>& after) {
  Bytes pictures = archive;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    const auto start = static_cast<std::size_t>(kPictureStarts[i]);
    if (pictures.size() < start + after[i].bytes.size()) {
      pictures.resize(start + after[i].bytes.size(), 0);
    }
    std::copy(after[i].bytes.begin(), after[i].bytes.end(), pictures.begin() + start);
  }
  return pictures;
}

}  // namespace

InputLimit entryFileLimit(ArchiveKind kind) {
  if (kind != ArchiveKind::Walls && kind != ArchiveKind::Boards) return plainFileLimit(kind);
  return imageFileLimit();
}

Replaced replaceEntries(const InputFile& target, KnownFile known,
                        const std::vector<EntryChange>& changes, const SongEdits& edits,
                        const SoundReading& sounds) {
  const ArchiveKind kind = known.kind;
  if (!edits.empty() && kind != ArchiveKind::Songs) {
    refuse(target.name, "is not a songs archive: --add, --remove and --rename are for songs");
  }
  const std::vector<Entry> before = entriesOfFile(target, known);
  std::vector<Entry> after = before;
  std::set<std::size_t> touched;
  std::map<std::size_t, std::string> changedBy;  // entry -> the file it takes
  for (const EntryChange& change : changes) {
    const std::size_t index = entryIndex(kind, target, before, change.entry);
    touchOnce(target, before, index, touched);
    after[index].bytes = unpackedForm(kind, index - headerEntries(kind), change.file, sounds);
    changedBy.emplace(index, change.file.name);
  }
  if (kind == ArchiveKind::Songs) editSongs(target, before, edits, touched, after);

  Replaced replaced;
  if (known.unpacked) {
    replaced.bytes = joinedEntries(kind, after);
    return replaced;
  }
  switch (kind) {
    case ArchiveKind::Walls:
    case ArchiveKind::Boards:
      replaced.bytes = rebuildWallsOrBoards(kind, target, after, changedBy, replaced.notes);
      break;
    case ArchiveKind::Story:
      replaced.bytes = rebuildStory(target, before, after);
      break;
    case ArchiveKind::Songs:
      replaced.bytes = rebuildSongs(after);
      break;
    case ArchiveKind::Sounds:
      replaced.bytes = rebuildSounds(after);
      break;
    case ArchiveKind::Tanvo:
      replaced.bytes = rebuildPictures(target.bytes, before, after);
      break;
  }
  // The proof: debundle unpacks the new archive to exactly these entries.
  unpackInMemory(kind, replaced.bytes, [&](const Unpacking& unpacking) {
    if (unpacking.failure || entriesOf(kind, unpacking.files) != after) {
      refuse(target.name,
             "bundle could not rebuild it so that it unpacks as intended; nothing "
             "was written");
    }
    return 0;
  });
  return replaced;
}

}  // namespace debundle
