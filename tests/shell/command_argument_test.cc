/*
 * Checks the path from command line words to an archive: the words are joined and folded into one
 * argument, and the argument either matches a row of the archive table exactly or selects nothing.
 * The menu's lines and keys are checked against the same table.
 */
#include "shell/command_argument.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "base/ascii.h"
#include "shell/choice_table.h"

namespace debundle {
namespace {

struct ArgumentCase {
  std::vector<const char*> words;
  std::string argument;
  char choice;  // 0: no row matches, the menu is shown
};

// Words are joined with one blank, leading blanks go and letters are upper-cased. The match is
// then exact, so "WALLS " with its trailing blank selects nothing.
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
      {{"Boards.Bnd"}, "BOARDS.BND", '2'},
      {{"tanvo.BND"}, "TANVO.BND", '6'},
      {{"\xE9walls"}, "\xE9WALLS", 0},  // bytes above 0x7F stay
  };
  for (const ArgumentCase& c : cases) {
    const std::string argument = formCommandArgument(c.words);
    EXPECT_EQ(argument, c.argument);
    const KnownArchive* choice = choiceForWord(argument);
    // A null row is written as 0 to compare with the table's choice.
    EXPECT_EQ(choice ? choice->id : 0, c.choice) << argument;
  }
}

std::string lowered(std::string text) {
  // tolower is undefined for negative values other than EOF, so the char goes through unsigned
  // char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(CommandArgument, EachArchivesWordOrNameInAnyCaseSelectsIt) {
  for (const KnownArchive& archive : kArchives) {
    const std::string word(archive.word);
    const std::string name(archive.archiveName);
    std::string mixed = word;
    mixed[0] = upperChar(mixed[0]);
    for (const std::string& given : {word, upperCase(word), mixed, name, lowered(name)}) {
      const char* const words[] = {given.c_str()};
      // Comparing addresses proves that this very row was found, not one that looks like it.
      EXPECT_EQ(choiceForWord(formCommandArgument(words)), &archive) << given;
    }
  }
}

TEST(ChoiceTable, MenuLinesLineUpAndEachKeySelectsItsRow) {
  for (const KnownArchive& archive : kArchives) {
    EXPECT_EQ(menuLine(archive).size(), 43u) << menuLine(archive);
    EXPECT_EQ(choiceForKey(std::string(1, archive.id)), &archive);
  }
  EXPECT_EQ(choiceForKey("0"), nullptr);
  EXPECT_EQ(choiceForKey("7"), nullptr);
  // A zero byte followed by '1' is a two-byte key and must not select row '1'. The literal is
  // split because "\01" would be read as a single octal escape, and the length 2 keeps the zero
  // byte.
  EXPECT_EQ(choiceForKey(std::string("\0"
                                     "1",
                                     2)),
            nullptr);
}

}  // namespace
}  // namespace debundle
