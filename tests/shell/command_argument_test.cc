#include "shell/command_argument.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/choice_table.h"

namespace debundle {
namespace {

struct ArgumentCase {
  std::vector<const char*> words;
  std::string argument;
  char choice;  // 0: no row matches, the menu is shown
};

TEST(CommandArgument, SelectsOnlyASingleExactWord) {
  const ArgumentCase cases[] = {
      {{}, "", 0},
      {{"   "}, "", 0},
      {{"walls"}, "WALLS", '1'},
      {{"Walls"}, "WALLS", '1'},
      {{"walls.bnd"}, "WALLS.BND", '1'},
      {{"  walls"}, "WALLS", '1'},
      {{"", "walls"}, "WALLS", '1'},  // joined as " walls"
      {{"WALLS "}, "WALLS ", 0},      // trailing blanks stay
      {{"\tWALLS"}, "\tWALLS", 0},    // a tab is not a blank
      {{"WALLS.DAT"}, "WALLS.DAT", 0},
      {{"WALL"}, "WALL", 0},
      {{"1"}, "1", 0},
      {{"WALLS", "BOARDS"}, "WALLS BOARDS", 0},
      {{"walls\rjunk"}, "WALLS", '1'},  // the text ends at a CR
      {{"boards"}, "BOARDS", '2'},
      {{"story.bnd"}, "STORY.BND", '3'},
      {{"Songs"}, "SONGS", '4'},
      {{"sounds.BND"}, "SOUNDS.BND", '5'},
      {{"tanvo.bnd"}, "TANVO.BND", '6'},
      {{"\xE9walls"}, "\xE9WALLS", 0},  // bytes above 0x7F stay
  };
  for (const ArgumentCase& c : cases) {
    const std::string argument = formCommandArgument(c.words);
    EXPECT_EQ(argument, c.argument);
    const KnownArchive* choice = choiceForWord(argument);
    EXPECT_EQ(choice ? choice->id : 0, c.choice) << argument;
  }
}

TEST(ChoiceTable, MenuLinesLineUp) {
  for (const KnownArchive& archive : kArchives) {
    EXPECT_EQ(menuLine(archive).size(), 43u) << menuLine(archive);
    EXPECT_EQ(choiceForKey(std::string(1, archive.id)), &archive);
  }
  EXPECT_EQ(choiceForKey("0"), nullptr);
  EXPECT_EQ(choiceForKey("7"), nullptr);
  EXPECT_EQ(choiceForKey(std::string("\0"
                                     "1",
                                     2)),
            nullptr);
}

}  // namespace
}  // namespace debundle
