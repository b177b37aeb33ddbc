#include "shell/program.h"

#include <gtest/gtest.h>

#include "platform/memory_host.h"
#include "shell/choice_table.h"
#include "support/failure_matchers.h"
#include "support/menu_text.h"

namespace debundle {
namespace {

using testing::kMenu;

// As main does it: the run, and the failure report if the run fails.
int runProgram(MemoryHost& host, std::string_view argument) {
  Program program(host);
  EXPECT_TRUE(host.breakCheckingOff);
  try {
    return program.run(argument);
  } catch (const Failure& failure) {
    return program.reportFailure(failure);
  }
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { host.addFile("SOUNDS.BND", {0, 0}); }  // no sounds
  MemoryHost host;
};

TEST_F(ProgramTest, CommandLineWordSkipsTheMenu) {
  EXPECT_EQ(runProgram(host, "SOUNDS"), 0);
  EXPECT_EQ(host.output, "Done.\r\n");
  EXPECT_EQ(host.breakRestores, 1);
}

TEST_F(ProgramTest, MenuIgnoresOtherKeysUntilADigitChoice) {
  host.keys = {"x", "9", "\r", "\n", " ", "0", "7", std::string("\0H", 2), "\x03", "5", "1"};
  EXPECT_EQ(runProgram(host, "WALL"), 0);
  EXPECT_EQ(host.output, kMenu + "\r\nDone.\r\n");
  EXPECT_EQ(host.keys, std::deque<std::string>{"1"});  // nothing read after the choice
}

TEST_F(ProgramTest, EscapeOrExhaustedInputEndsSilently) {
  for (const std::deque<std::string>& keys :
       {std::deque<std::string>{"x", "\x1b", "5"}, std::deque<std::string>{"x", "8"}}) {
    MemoryHost menuHost;
    menuHost.keys = keys;
    EXPECT_EQ(runProgram(menuHost, ""), 0);
    EXPECT_EQ(menuHost.output, kMenu);
    EXPECT_TRUE(menuHost.files.empty());
    EXPECT_EQ(menuHost.breakRestores, 1);
  }
}

TEST_F(ProgramTest, FailureReportAndExitStatus) {
  host.keys = {"1"};
  EXPECT_EQ(runProgram(host, ""), 1);
  EXPECT_EQ(testing::withoutPlaces(host.output),
            kMenu + "\r\n\r\nFile not found" + testing::kPlace);
  EXPECT_EQ(host.breakRestores, 1);
  EXPECT_EQ(host.openCount(), 0);
}

TEST_F(ProgramTest, FailureReportStartsAfterAnUnendedLine) {
  EXPECT_EQ(runProgram(host, "TANVO"), 1);  // no TANVO.BND
  EXPECT_EQ(testing::withoutPlaces(host.output), "\r\nFile not found" + testing::kPlace);
}

TEST_F(ProgramTest, PromptWaitsForAKeyTypedAfterIt) {
  host.inputConsole = true;
  host.outputConsole = true;
  host.keys = {"1", "x", "y"};        // typed ahead: discarded by the prompt
  host.keysAfterPrompt = {"k", "z"};  // the first of these dismisses it
  EXPECT_EQ(runProgram(host, ""), 1);
  const std::string prompt = "\r\nHit any key to return to system\r\n";
  ASSERT_GT(host.output.size(), prompt.size());
  EXPECT_EQ(host.output.substr(host.output.size() - prompt.size()), prompt);
  EXPECT_EQ(host.keys, std::deque<std::string>{"z"});
}

TEST_F(ProgramTest, NoPromptUnlessBothStreamsAreTheConsole) {
  for (const bool inputConsole : {false, true}) {
    MemoryHost oneSided;
    oneSided.inputConsole = inputConsole;
    oneSided.outputConsole = !inputConsole;
    oneSided.keys = {"1", "k"};
    EXPECT_EQ(runProgram(oneSided, ""), 1);
    EXPECT_EQ(oneSided.output.find("Hit any key"), std::string::npos);
    EXPECT_EQ(oneSided.keys, std::deque<std::string>{"k"});
  }
}

}  // namespace
}  // namespace debundle
