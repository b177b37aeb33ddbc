// A STORY.DAT's line ends before it is packed: CR LF as debundle writes,
// LF alone widened and told, a mix refused with its line.
#include "bundle/story_line_ends.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bundle/story_packer.h"
#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

TEST(StoryLineEnds, WidensLfAloneAndSaysSo) {
  const struct {
    const char* what;
    std::string_view text;
    bool keepLoneLf;
    std::string_view packed;  // what the packer is given
    std::string_view note;
  } cases[] = {
      {"CR LF", "a\r\n\\\r\nb\r\n", false, "a\r\n\\\r\nb\r\n", ""},
      {"no line end", "ab", false, "ab", ""},
      {"LF alone, separators too", "a\nb\n\\\nc", false, "a\r\nb\r\n\\\r\nc",
       "bundle: S.DAT: its lines end in LF alone; packed as if each were CR LF\n"},
      {"a mix, kept", "a\r\nb\n", true, "a\r\nb\n", ""},
      {"LF alone, kept", "a\nb\n", true, "a\nb\n", ""},
      // Left for the packer to refuse at the CR's own byte.
      {"LF alone and a CR alone", "a\nb\rc\n", false, "a\nb\rc\n", ""},
  };
  for (const auto& c : cases) {
    std::ostringstream notes;
    const InputFile packed = storyToPack({"S.DAT", textBytes(c.text)}, c.keepLoneLf, notes);
    EXPECT_EQ(packed.bytes, textBytes(c.packed)) << c.what;
    EXPECT_EQ(packed.name, "S.DAT") << c.what;
    EXPECT_EQ(notes.str(), c.note) << c.what;
  }
  // LF alone packs the archive that CR LF packs.
  std::ostringstream notes;
  EXPECT_EQ(packStory(storyToPack({"S.DAT", textBytes("one\ntwo\n\\\nthree")}, false, notes)),
            packStory({"S.DAT", textBytes("one\r\ntwo\r\n\\\r\nthree")}));
}

TEST(StoryLineEnds, RefusesAMixNamingTheLine) {
  const struct {
    std::string_view text;
    std::string message;
  } cases[] = {
      {"one\r\ntwo\r\nthree\nfour\r\n",
       "S.DAT: line 3 ends in LF alone, line 1 in CR LF; give all lines one line end (or "
       "--keep-lf to keep each LF alone as a byte of the story)"},
      {"one\n\\\r\n",
       "S.DAT: line 2 ends in CR LF, line 1 in LF alone; give all lines one line end (or "
       "--keep-lf to keep each LF alone as a byte of the story)"},
  };
  for (const auto& c : cases) {
    std::ostringstream notes;
    EXPECT_EQ(refusalOf([&] {
                storyToPack({"S.DAT", textBytes(c.text)}, false, notes);
              }),
              c.message);
    EXPECT_EQ(notes.str(), "");
  }
}

}  // namespace
}  // namespace debundle
