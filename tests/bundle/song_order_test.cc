// SONGS.LST, the song list beside unpacked songs: written one name a line,
// read back with CR LF, blank lines and names in any case.
#include "bundle/song_order.h"

#include <gtest/gtest.h>

#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

TEST(SongOrder, WritesOneNameALineAndReadsItBack) {
  const std::vector<std::string> songs{"INTRO.TUN", "CAVE.TUN", "\x82T\xfd.TUN"};
  const Bytes list = songOrderFile(songs);
  EXPECT_EQ(list, textBytes("INTRO.TUN\nCAVE.TUN\n\x82T\xfd.TUN\n"));
  EXPECT_EQ(readSongOrder({"SONGS.LST", list}), songs);
  EXPECT_EQ(songOrderFile({}), Bytes{});
  EXPECT_EQ(readSongOrder({"SONGS.LST", {}}), std::vector<std::string>{});
  // As an editor may leave it: CR LF, blank lines, no last line end.
  EXPECT_EQ(readSongOrder({"SONGS.LST", textBytes("\r\nboss.tun\r\n\r\n\nIntro.TUN")}),
            (std::vector<std::string>{"boss.tun", "Intro.TUN"}));
}

TEST(SongOrder, RefusesANameListedTwice) {
  EXPECT_EQ(refusalOf([] {
              readSongOrder({"W/SONGS.LST", textBytes("A.TUN\nB.TUN\n\na.tun\n")});
            }),
            "W/SONGS.LST: line 4 names a.tun again, after line 1");
}

}  // namespace
}  // namespace debundle
