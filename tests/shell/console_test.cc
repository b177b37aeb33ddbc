#include "shell/console.h"

#include <gtest/gtest.h>

#include "platform/memory_host.h"

namespace debundle {
namespace {

TEST(Console, TextAndNextLineShareALineWhenItFits) {
  MemoryHost host;
  Console console(host);
  console.writeText("Generating WALLS.DAT...");
  console.writeLine("Done.");
  EXPECT_EQ(host.output, "Generating WALLS.DAT...Done.\r\n");
}

struct FitCase {
  int width;
  int before;  // characters already on the line
  int length;  // of the next text
  bool newLine;
};

TEST(Console, FitRuleStartsANewLineOnlyWhenNeeded) {
  const FitCase cases[] = {
      {80, 70, 10, false},                        // exactly fills the line
      {80, 70, 11, true},   {80, 0, 100, false},  // at column 0 nothing is added
      {80, 1, 0, false},                          // an empty text never moves
      {300, 1, 255, false}, {300, 1, 256, true},  // 256 or more always starts afresh
  };
  for (const FitCase& c : cases) {
    MemoryHost host;
    host.width = c.width;
    Console console(host);
    console.writeText(std::string(static_cast<std::size_t>(c.before), 'a'));
    console.writeText(std::string(static_cast<std::size_t>(c.length), 'b'));
    const std::string expected = std::string(static_cast<std::size_t>(c.before), 'a') +
                                 (c.newLine ? "\r\n" : "") +
                                 std::string(static_cast<std::size_t>(c.length), 'b');
    EXPECT_EQ(host.output, expected) << c.before << "+" << c.length << " in " << c.width;
  }
}

TEST(Console, EveryCrAndLfBecomesALineEnd) {
  MemoryHost host;
  Console console(host);
  console.writeText("a\rb\nc\r\nd");
  console.writeLine();
  console.writeText(std::string(75, 'x'));  // the column restarted after "d"
  EXPECT_EQ(host.output, "a\r\nb\r\nc\r\n\r\nd\r\n" + std::string(75, 'x'));
}

TEST(Console, OnTheScreenTheCursorWrapsAtTheRightEdge) {
  MemoryHost host;
  host.outputConsole = true;
  host.width = 10;
  Console console(host);
  console.writeText(std::string(10, 'a'));  // the cursor moves to the next line
  console.writeText("bbbbbbbbbb");          // so this fits without a line end
  EXPECT_EQ(host.output, std::string(10, 'a') + std::string(10, 'b'));
}

}  // namespace
}  // namespace debundle
