/*
 * Checks how convertStory turns STORY.BND into STORY.DAT. The archive starts with a table of 128
 * two-byte positions, 256 bytes in all, and the encoded records follow. A record runs to the next
 * position, and the final one to the archive's end. The converter decodes the records in table
 * order and writes a separator between them, so a failure leaves the text of the records before it
 * in the file.
 */
#include "convert/story_converter.h"

#include <gtest/gtest.h>

#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

// A backslash line stands between two records, not after the last, so 128 records give 127
// separators.
const std::string kSeparator = "\\\r\n";

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct StoryCase {
  const char* what;
  std::vector<std::int16_t> entries;
  Bytes data;
  Bytes expected;  // STORY.DAT
  std::optional<std::string> failure;
};

TEST(StoryConverter, DecodesEachShapeOfTable) {
  std::vector<std::int16_t> everyEntry;  // 127 one-byte records, then a final one
  // A one-byte record decodes to nothing, since a record's last stored byte yields no text. With
  // all 128 entries in use, no zero entry marks the end of the table.
  for (std::int16_t k = 0; k < 128; ++k) everyEntry.push_back(static_cast<std::int16_t>(256 + k));
  std::string separators;
  for (int k = 0; k < 127; ++k) separators += kSeparator;
  std::string allCr, allCrLf;  // 32,767 stored bytes, alternating 0D and 00
  for (int i = 0; i < 32766; ++i) allCr += "\r", allCrLf += "\r\n";
  const std::uint8_t a = 'a', b = 'b';

  // A stored byte is XORed with the stored byte before it. In the worked example 0x48 stays, 0x21
  // ^ 0x48 = 0x69 and 0x2C ^ 0x21 = 0x0D; the last byte, 0x7A, is dropped, and the CR gains an LF.
  const StoryCase cases[] = {
      {"worked example", {256}, {0x48, 0x21, 0x2C, 0x7A}, {0x48, 0x69, 0x0D, 0x0A}, {}},
      {"two records",
       {256, 260},
       joined({storedRecord("Hi\r"), storedRecord("yo")}),
       textBytes("Hi\r\n" + kSeparator + "yo"),
       {}},
      {"decoded CR LF gains one LF", {256}, storedRecord("a\r\nb"), textBytes("a\r\n\nb"), {}},
      {"a zero entry ends the table",
       {256, 258, 0, 300},
       joined({storedRecord("A"), storedRecord("BC")}),
       textBytes("A" + kSeparator + "BC"),
       {}},
      // Record 0 is the table's first 3 bytes, 00 00 03; record 1 its zeros.
      {"entry 0 is 0", {0, 3}, {}, joined({{0, 0}, textBytes(kSeparator), Bytes(252, 0)}), {}},
      {"equal entries give an empty record",
       {256, 256, 257},
       joined({{'x'}, storedRecord("ok")}),
       textBytes(kSeparator + kSeparator + "ok"),
       {}},
      {"128 records",
       everyEntry,
       joined({Bytes(127, 'x'), storedRecord("end")}),
       textBytes(separators + "end"),
       {}},
      {"a final record of 32,767 bytes", {256}, storedRecord(allCr), textBytes(allCrLf), {}},
      // Record 0 reads 2 stored bytes and then zeros: the first zero decodes
      // to the last byte really read. The final record then starts past the
      // archive's end.
      {"a record past the archive's end",
       {256, 262},
       {a, a ^ b},
       joined({{a, b, a ^ b, 0, 0}, textBytes(kSeparator)}),
       "Illegal function call"},
      {"an entry below the one before", {300, 256}, {}, {}, "Illegal function call"},
      {"a final record past 32,767 bytes",
       {256, 258},
       joined({storedRecord("A"), Bytes(32768, 0)}),
       textBytes("A" + kSeparator),
       "Illegal function call"},
      {"a negative entry, even for an empty record", {-1, -1}, {}, {}, "Bad record number"},
      {"entry 32,767 wraps to a bad position", {32767, 32767}, {}, {}, "Bad record number"},
  };
  for (const StoryCase& c : cases) {
    ConversionRun run;
    run.host.addFile("STORY.BND", storyArchive(c.entries, c.data));
    EXPECT_EQ(run.run(convertStory), c.failure) << c.what;
    // Compared for failing cases as well: text written before the failure must still be there.
    EXPECT_EQ(run.host.bytesOf("STORY.DAT"), c.expected) << c.what;
    EXPECT_EQ(run.host.output, "Generating STORY.DAT...") << c.what;
  }
}

TEST(StoryConverter, FullDiskKeepsWhatFitted) {
  ConversionRun run;
  run.host.addFile(
      "STORY.BND",
      storyArchive({256, 263}, joined({storedRecord("Hello\r"), storedRecord("world")})));
  // "Hello" with CR LF takes 7 bytes and the separator 3, which leaves room for 2 bytes of
  // "world".
  run.host.spaceLeft = 12;
  EXPECT_EQ(run.run(convertStory), "Disk full");
  EXPECT_EQ(run.host.bytesOf("STORY.DAT"), textBytes("Hello\r\n\\\r\nwo"));
}

TEST(StoryConverter, EmptyArchiveWritesAnEmptyStory) {
  ConversionRun run;
  run.host.addFile("STORY.BND", {});
  // The older file is longer than the result, so text left over from it would show.
  run.host.addFile("STORY.DAT", textBytes("older and longer"));
  EXPECT_EQ(run.run(convertStory), std::nullopt);
  EXPECT_EQ(run.host.bytesOf("STORY.DAT"), Bytes{});
  EXPECT_EQ(run.host.openCount(), 0);
}

}  // namespace
}  // namespace debundle
