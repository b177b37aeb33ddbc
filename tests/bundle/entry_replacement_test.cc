// replace against debundle itself: the entry named unpacks as given, every
// other one as before, unchanged entries keep their stored bytes where that
// still unpacks the same, and each refusal says why.
#include "bundle/entry_replacement.h"

#include <gtest/gtest.h>

#include <set>

#include "bundle/archive_listing.h"
#include "bundle/lzw_encoder.h"
#include "bundle/sample_images.h"
#include "bundle/sample_set.h"
#include "convert/picture_format.h"
#include "support/archive_bytes.h"
#include "support/failure_matchers.h"

namespace debundle {

// GoogleTest finds PrintTo through the namespace of its argument's type, so it stands in debundle,
// outside the unnamed namespace. A failed comparison of entries then shows names and sizes, not
// thousands of raw bytes.
void PrintTo(const Entry& entry, std::ostream* out) {
  *out << entry.name << " (" << entry.bytes.size() << " bytes)";
}

namespace {

using namespace debundle::testing;

// The first block is taken by value and grown, so neither argument of the caller changes.
Bytes with(Bytes first, const Bytes& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// The kind comes from the file's name alone, so a file made in a test must bear a name that
// knownFile accepts, such as BOARDS.BND; any other is refused before its bytes are looked at.
std::vector<Entry> entriesOf(const InputFile& file) {
  return entriesOfFile(file, knownFile(file.name));
}

// What the tests below run: the target's kind is looked up by its name, and a refusal is thrown on
// to the caller, which the Refusals test relies on.
Replaced replaced(const InputFile& target, const std::vector<EntryChange>& changes,
                  const SongEdits& edits = {}) {
  return replaceEntries(target, knownFile(target.name), changes, edits);
}

InputFile datOf(ArchiveKind kind) {
  return samplePlainFiles(kind).front();
}

// What a GIF should unpack as once it stands in a picture's place: filled up with zeros to that
// place's fixed size, its first bytes overwritten by the signature. The index counts from 0, so
// entry "2" goes with index 1.
Bytes signedPicture(const InputFile& gif, std::size_t index) {
  Bytes picture = gif.bytes;
  // Resizing comes before the signature is copied in. The GIF must be no longer than the place,
  // since resize would cut a longer one without a word, where replace refuses it.
  picture.resize(static_cast<std::size_t>(pictureSize(kPictures[index])), 0);
  std::copy(kPictureSignature.begin(), kPictureSignature.end(), picture.begin());
  return picture;
}

// The bytes of each block of a wall or board archive, as list finds them.
std::vector<Bytes> storedBlocks(ArchiveKind kind, const Bytes& archive) {
  std::vector<Bytes> blocks;
  for (const std::string& line : listEntries(kind, archive)) {
    // A line's second field is the offset and its third the length, split at tabs. With offset 500
    // and length 40, the block is bytes 500 to 539. Songs lines have a name in the second field,
    // so this does not read them.
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    const std::size_t tab3 = line.find('\t', tab2 + 1);
    const auto offset = std::stoll(line.substr(tab1 + 1, tab2 - tab1 - 1));
    const auto length = std::stoll(line.substr(tab2 + 1, tab3 - tab2 - 1));
    blocks.emplace_back(archive.begin() + offset, archive.begin() + offset + length);
  }
  return blocks;
}

// For each kind, and the images files, one entry changed: it unpacks as
// given, and so does every other entry as it did.
TEST(EntryReplacement, ChangesTheNamedEntryAndNoOther) {
  const InputFile wav = samplePlainFiles(ArchiveKind::Sounds).front();
  const InputFile gif = samplePictures().front();
  // One image serves the four cases on walls and boards, as both kinds, archive or .DAT, take the
  // same plain bytes.
  const InputFile image{"NEW.RAW", stripedImage(4)};
  // The entry is spelled as a user may give it, in lower case or without its extension; the
  // changed name is the one the unpacked entry bears. So "boss" must find BOSS.TUN.
  const struct {
    InputFile target;
    std::string entry;
    InputFile file;
    std::string changed;  // the entry's name once unpacked
    Bytes expected;
  } cases[] = {
      {sampleArchive(ArchiveKind::Walls), "5", image, "image 5", image.bytes},
      {sampleArchive(ArchiveKind::Boards), "59", image, "image 59", image.bytes},
      {sampleArchive(ArchiveKind::Story),
       "1",
       {"R.TXT", textBytes("New\r\ntext")},
       "record 1",
       textBytes("New\r\ntext")},
      {sampleArchive(ArchiveKind::Songs),
       "boss",
       {"B.TUN", textBytes("tune")},
       "BOSS.TUN",
       textBytes("tune")},
      {sampleArchive(ArchiveKind::Sounds), "bark.wav", wav, "BARK.WAV", wav.bytes},
      {sampleArchive(ArchiveKind::Tanvo), "2", gif, "2.GIF", signedPicture(gif, 1)},
      {datOf(ArchiveKind::Walls), "0", image, "image 0", image.bytes},
      {datOf(ArchiveKind::Boards), "7", image, "image 7", image.bytes},
  };
  // Gathers the kinds the cases reach; the comparison with kArchives at the end fails when an
  // archive is added to that table without a case here. The .DAT cases repeat kinds, which a set
  // counts once.
  std::set<ArchiveKind> covered;
  for (const auto& c : cases) {
    covered.insert(knownFile(c.target.name).kind);
    const std::vector<Entry> before = entriesOf(c.target);
    const Replaced result = replaced(c.target, {{c.entry, c.file}});
    const std::vector<Entry> after = entriesOf({c.target.name, result.bytes});
    // An assertion, not an expectation: the loop below indexes both lists by the same i and would
    // read past the end of a shorter one.
    ASSERT_EQ(after.size(), before.size()) << c.target.name;
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Names are compared place by place, so a replacement that moved an entry would fail too.
      EXPECT_EQ(after[i].name, before[i].name) << c.target.name;
      if (after[i].name == c.changed) {
        ++changed;
        EXPECT_EQ(after[i].bytes, c.expected) << c.target.name << " " << c.changed;
      } else {
        EXPECT_EQ(after[i].bytes, before[i].bytes) << c.target.name << " " << after[i].name;
      }
    }
    // Without this count, a case whose changed name matches no entry would pass if the replacement
    // did nothing at all.
    EXPECT_EQ(changed, 1) << c.target.name;
    // A note tells of an image stored anew besides the one named; none is due for these samples.
    EXPECT_TRUE(result.notes.empty()) << c.target.name;
  }
  EXPECT_EQ(covered.size(), kArchives.size());
}

// The blocks of the unchanged images go into the new archive as they were.
TEST(EntryReplacement, KeepsTheStoredBlocksOfUnchangedImages) {
  for (const ArchiveKind kind : {ArchiveKind::Walls, ArchiveKind::Boards}) {
    const InputFile archive = sampleArchive(kind);
    const Replaced result = replaced(archive, {{"3", {"NEW.RAW", runImage(7)}}});
    const std::vector<Bytes> before = storedBlocks(kind, archive.bytes);
    // Each archive is cut by its own listing, so a block still compares equal after it has moved
    // because block 3 became longer or shorter.
    const std::vector<Bytes> after = storedBlocks(kind, result.bytes);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t j = 0; j < before.size(); ++j) {
      if (j == 3) {
        // Shows that the new image did reach its block; otherwise an archive returned untouched
        // would pass the rest of the loop.
        EXPECT_NE(after[j], before[j]);
      } else {
        EXPECT_EQ(after[j], before[j]) << j;
      }
    }
  }
}

// Boards whose block 1 decodes only with what block 0 left: its first
// bytes alone, the rest of its image being block 0's tail; or a code that
// names an entry only block 0 defined. Changing image 0 stores block 1
// anew, so that image 1 still unpacks as it did; block 2 is kept.
TEST(EntryReplacement, StoresANeighbourAnewThatReliedOnTheImageChanged) {
  const Bytes image0 = stripedImage(0);
  Bytes shortImage = stripedImage(1);
  // Image 1 now has its own first 100 bytes and, from byte 100 on, those of image 0.
  std::copy(image0.begin() + 100, image0.end(), shortImage.begin() + 100);
  // Only 100 bytes are encoded. The other 3,996 of the 4,096 are right only while image 0 is what
  // was unpacked before, which is the reliance under test.
  const EncodedBlock tail = encodeBlock(std::span(shortImage).first(100));
  // Entry 257 of block 0 is its second and third bytes; then a run of 9s.
  std::vector<int> codes{257, 9};
  // Code 257 gives 2 bytes and 9 gives one, so the count starts at 3. From there each code names
  // the entry just being defined, a run of 9s one longer than the last: 257 adds 2 and makes 5,
  // 258 adds 3 and makes 8, up to 345, which adds 90 and makes 4,097.
  for (int produced = 2 + 1, next = 257; produced < kImageSize; ++next) {
    codes.push_back(next);
    produced += next - 255;
  }
  // The loop adds 89 codes to the first two, so the block holds 91 and its first number is 255 +
  // 91 = 346.
  const EncodedBlock stale{static_cast<std::int16_t>(255 + codes.size()), packCodes(codes), 0};
  for (const EncodedBlock& relying : {tail, stale}) {
    std::vector<EncodedBlock> blocks = stripedBlocks(60);
    // Both relying blocks are built upon image 0, so block 0 must hold exactly that image for
    // image 1 to unpack as meant.
    blocks[0] = encodeBlock(image0);
    blocks[1] = relying;
    const InputFile boards{"BOARDS.BND", wallBoardArchive({}, blocks)};
    const std::vector<Entry> before = entriesOf(boards);
    const Replaced result = replaced(boards, {{"0", {"NEW.RAW", runImage(3)}}});
    const std::vector<Entry> after = entriesOf({"BOARDS.BND", result.bytes});
    EXPECT_EQ(after[0].bytes, runImage(3));
    EXPECT_EQ(after[1], before[1]);
    // Exactly one note: the chain of reliance ends at image 1, and the images after it are not
    // stored anew.
    EXPECT_EQ(result.notes,
              std::vector<std::string>{"image 1 stored anew: its block relied on what the images "
                                       "before it left"});
    const std::vector<Bytes> oldBlocks = storedBlocks(ArchiveKind::Boards, boards.bytes);
    const std::vector<Bytes> newBlocks = storedBlocks(ArchiveKind::Boards, result.bytes);
    // The image is the same but its block is not, because the new block can no longer lean on
    // block 0.
    EXPECT_NE(newBlocks[1], oldBlocks[1]);
    EXPECT_EQ(newBlocks[2], oldBlocks[2]);
  }
}

TEST(EntryReplacement, SongsAreAddedRemovedAndRenamed) {
  // Stored in lower case: packed again, every name is stored upper case, as
  // debundle writes it.
  const InputFile songs{"SONGS.BND",
                        songArchive(3, {{"intro", 38}, {"boss", 41}, {"cave", 43}}, "abcdefgh")};
  // Songs are named here as a path, with the extension and without it; all three forms must find
  // or make the right song. The offsets split the data into intro "abc", boss "de" and cave "fgh".
  SongEdits edits;
  // The folder is dropped and the rest put in upper case, so the song is stored as FINALE.
  edits.added.push_back({"new/finale.tun", textBytes("xyz")});
  edits.removed.push_back("CAVE.TUN");
  edits.renamed.emplace_back("boss", "chief");
  // A change of bytes and all three edits go into one call. The songs that stay keep their order,
  // a renamed one keeps its place and bytes, and the added one goes last.
  const Replaced result = replaced(songs, {{"intro", {"I.TUN", textBytes("IIII")}}}, edits);
  EXPECT_EQ(entriesOf({"SONGS.BND", result.bytes}),
            (std::vector<Entry>{{"INTRO.TUN", textBytes("IIII")},
                                {"CHIEF.TUN", textBytes("de")},
                                {"FINALE.TUN", textBytes("xyz")}}));
  // One song left and one came, so there are still three and the data still begins at 38, after 2
  // bytes and 12 for each song. Then 38 + 4 = 42 and 42 + 2 = 44.
  EXPECT_EQ(listEntries(ArchiveKind::Songs, result.bytes),
            (std::vector<std::string>{"0\tINTRO\t38\t4", "1\tCHIEF\t42\t2", "2\tFINALE\t44\t3"}));
}

// Each record keeps the stored byte that ends it, which debundle never reads.
TEST(EntryReplacement, UnchangedRecordsKeepTheirStoredBytes) {
  const Bytes records = with(storedRecord("one"), storedRecord("two\r"));
  // The first record takes 4 bytes, "one" and the byte that ends it, so the second begins 4 after
  // the first, at 260.
  const InputFile story{"STORY.BND", storyArchive({256, 260}, records)};
  const Replaced first = replaced(story, {{"1", {"R.TXT", textBytes("2")}}});
  // A record written anew is its text and a zero byte. The first record is compared in its stored
  // form, so its ending byte counts.
  EXPECT_EQ(first.bytes, storyArchive({256, 260}, with(storedRecord("one"), {'2', 0})));
  const Replaced second = replaced(story, {{"0", {"R.TXT", textBytes("1")}}});
  // The new first record takes 2 bytes in place of 4, so the second one's offset falls from 260 to
  // 258 while its bytes stay.
  EXPECT_EQ(second.bytes, storyArchive({256, 258}, with({'1', 0}, storedRecord("two\r"))));
}

TEST(EntryReplacement, Refusals) {
  const InputFile walls = sampleArchive(ArchiveKind::Walls);
  const InputFile songs = sampleArchive(ArchiveKind::Songs);
  const InputFile image{"I.RAW", runImage(1)};
  Bytes damaged = sampleArchive(ArchiveKind::Boards).bytes;
  // Sets the number in bytes 4 and 5 to -1, after which the archive itself no longer unpacks. The
  // target's own failure is then the refusal, in debundle's words, though the change is in order.
  encodeInt16(&damaged[2 * 2], -1);
  const auto adding = [](InputFile song) {
    SongEdits edits;
    edits.added.push_back(std::move(song));
    return edits;
  };
  const auto renaming = [](std::string from, std::string to) {
    SongEdits edits;
    edits.renamed.emplace_back(std::move(from), std::move(to));
    return edits;
  };
  const auto removing = [](std::string name) {
    SongEdits edits;
    edits.removed.push_back(std::move(name));
    return edits;
  };
  // A message opens with the file at fault: the target when it lacks the entry, the given file
  // when its content will not do. Numbers are read before they are compared, so "2" and "02" name
  // one image. In the last case 59,993 - 7,649 = 52,344 bytes are too many.
  const struct {
    InputFile target;
    std::vector<EntryChange> changes;
    SongEdits edits;
    std::string message;
  } cases[] = {
      {walls, {{"448", image}}, {}, "WALLS.BND: has no image 448; its images are 0 to 447"},
      {walls, {{"-1", image}}, {}, "WALLS.BND: has no image -1; its images are 0 to 447"},
      {walls, {{"1x", image}}, {}, "WALLS.BND: has no image 1x; its images are 0 to 447"},
      {datOf(ArchiveKind::Boards),
       {{"60", image}},
       {},
       "BOARDS.DAT: has no image 60; its images are 0 to 59"},
      {walls,
       {{"2", {"SMALL.RAW", Bytes(4095)}}},
       {},
       "SMALL.RAW: is 4,095 bytes long; an image is exactly 4,096"},
      {walls,
       {{"2", {"NOISE.RAW", noiseImage(1)}}},
       {},
       "NOISE.RAW: image 2 does not fit one block: its codes hold 3,941 of its 4,096 bytes; an "
       "image compresses when it has fewer distinct runs: longer runs of one colour, rows that "
       "repeat"},
      {walls, {{"2", image}, {"02", image}}, {}, "WALLS.BND: its image 2 is named by two changes"},
      {{"WALLS.DAT", Bytes(10)},
       {{"2", image}},
       {},
       "WALLS.DAT: is 10 bytes long; it must be exactly 1,836,032"},
      {{"BOARDS.BND", damaged},
       {{"0", image}},
       {},
       "BOARDS.BND: debundle stops: Illegal function call in module DEBUNDL  at address "
       "PPPP:PPPP"},
      {sampleArchive(ArchiveKind::Story),
       {{"99", {"R.TXT", textBytes("x")}}},
       {},
       "STORY.BND: has no record 99; its records are 0 to 3"},
      {sampleArchive(ArchiveKind::Story),
       {{"0", {"R.TXT", textBytes("a\\\r\nb")}}},
       {},
       "R.TXT: holds a backslash line, which would end the record there"},
      {songs,
       {{"nosuch", {"N.TUN", textBytes("x")}}},
       {},
       "SONGS.BND: has no song nosuch; bundle list shows them"},
      {songs,
       {},
       adding({"x/Intro.tun", textBytes("x")}),
       "SONGS.BND: would hold two songs named INTRO.TUN (names in any case are one file on DOS)"},
      {songs,
       {},
       renaming("boss", "intro"),
       "SONGS.BND: would hold two songs named INTRO.TUN (names in any case are one file on DOS)"},
      {songs, {}, adding({"x/song.mid", textBytes("x")}), "x/song.mid: is not a .TUN file"},
      {songs,
       {},
       renaming("boss", "muchtoolong"),
       "MUCHTOOLONG.TUN: the song name \"MUCHTOOLONG\" is longer than 8 characters"},
      {songs,
       {{"boss", {"B.TUN", textBytes("x")}}},
       removing("BOSS"),
       "SONGS.BND: its BOSS.TUN is named by two changes"},
      {walls,
       {},
       removing("BOSS"),
       "WALLS.BND: is not a songs archive: --add, --remove and --rename are for songs"},
      {sampleArchive(ArchiveKind::Sounds),
       {{"meow", {"M.WAV", waveOf("abc")}}},
       {},
       "SOUNDS.BND: has no sound meow; bundle list shows them"},
      {sampleArchive(ArchiveKind::Sounds),
       {{"bark", {"M.WAV", textBytes("RIFF")}}},
       {},
       "M.WAV: is not an audio file that libsndfile reads (format not recognised)"},
      {sampleArchive(ArchiveKind::Tanvo),
       {{"4", {"P.GIF", textBytes("GIF89a")}}},
       {},
       "TANVO.BND: has no picture 4; bundle list shows them"},
      {sampleArchive(ArchiveKind::Tanvo),
       {{"1", {"P.GIF", textBytes("PNG")}}},
       {},
       "P.GIF: is not a GIF that giflib reads: it ends early, after 3 bytes (giflib: Failed to "
       "read from given file)"},
      {sampleArchive(ArchiveKind::Tanvo),
       {{"1", {"P.GIF", samplePictures()[2].bytes}}},
       {},
       "P.GIF: is 59,993 bytes, 52,344 bytes more than picture 1 holds (7,649)"},
  };
  for (const auto& c : cases) {
    // Places are taken out of the message first, so the expected text can hold PPPP:PPPP where an
    // address would stand.
    EXPECT_EQ(withoutPlaces(refusalOf([&] { replaced(c.target, c.changes, c.edits); })), c.message)
        << c.message;
  }
  // Called directly, since the name is refused before there is a target to change. The message
  // repeats the path as given, folder included.
  EXPECT_EQ(refusalOf([] { knownFile("dir/GAME.BIN"); }),
            "dir/GAME.BIN: is not known by its name: bundle knows the archives, WALLS.DAT and "
            "BOARDS.DAT by the names debundle gives them, in any case");
}

}  // namespace
}  // namespace debundle
