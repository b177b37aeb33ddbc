/*
 * Runs the whole program on an in-memory host and checks what a run leaves behind: the exit
 * status, the bytes written, the keys still unread and the restored break checking. Each test
 * loads files and keys into a host, makes one run on it, then inspects the host's fields. A word
 * that names an archive starts its conversion at once; an empty or unknown word leads to the menu,
 * which reads from the host's keys. Failure places are masked before outputs are compared, because
 * their numbers may vary.
 */
#include "shell/program.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/memory_host.h"
#include "shell/choice_table.h"
#include "support/failure_matchers.h"
#include "support/menu_text.h"

namespace debundle {
namespace {

using testing::kMenu;

int runProgram(MemoryHost& host, std::string_view argument) {
  return runDebundle(host, argument);
}

class ProgramTest : public ::testing::Test {
 protected:
  // The two zero bytes are a count of 0, so this conversion succeeds with nothing to unpack. No
  // other archive exists on the host, so choosing one is how the tests get a failure.
  void SetUp() override { host.addFile("SOUNDS.BND", {0, 0}); }  // no sounds
  MemoryHost host;
};

TEST_F(ProgramTest, CommandLineWordSkipsTheMenu) {
  EXPECT_EQ(runProgram(host, "SOUNDS"), 0);
  EXPECT_EQ(host.output, "Done.\r\n");
  EXPECT_EQ(host.breakRestores, 1);
}

TEST_F(ProgramTest, MenuIgnoresOtherKeysUntilADigitChoice) {
  // "WALL" is no archive's word, so the menu appears. The digits 9, 0 and 7 lie outside the
  // choices 1 to 6, and "\0H" needs its length given because the literal would otherwise end at
  // its zero byte.
  host.keys = {"x", "9", "\r", "\n", " ", "0", "7", std::string("\0H", 2), "\x03", "5", "1"};
  EXPECT_EQ(runProgram(host, "WALL"), 0);
  EXPECT_EQ(host.output, kMenu + "\r\nDone.\r\n");
  EXPECT_EQ(host.keys, std::deque<std::string>{"1"});  // nothing read after the choice
}

TEST_F(ProgramTest, EscapeOrExhaustedInputEndsSilently) {
  // The "5" after Escape would start a conversion if it were read, and fail with status 1 because
  // this host has no files. The second list simply runs out.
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
  // The report begins with a line end of its own; the one before it follows the menu choice, as it
  // does ahead of "Done." in a successful run.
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
  // Without this check, an output shorter than the prompt would make the subtraction below wrap
  // and substr throw.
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
    // The "k" left over shows that the run ended without waiting for a key.
    EXPECT_EQ(oneSided.keys, std::deque<std::string>{"k"});
  }
}

// A keyboard whose first key fails, as an allocation or a fault deep inside
// a run would, and that notes whether break checking was off at the menu.
class ThrowingKeysHost : public MemoryHost {
 public:
  explicit ThrowingKeysHost(std::function<void()> raise) : raise_(std::move(raise)) {}

  std::optional<std::string> waitKey() override {
    if (!raised_) {
      // Set before raising, because raise_ throws and does not come back here. The next call, such
      // as the wait at the closing prompt, then gets an ordinary key.
      raised_ = true;
      offAtTheMenu = breakCheckingOff;
      raise_();
    }
    return MemoryHost::waitKey();
  }

  bool offAtTheMenu = false;

 private:
  std::function<void()> raise_;
  bool raised_ = false;
};

// Running out of memory is reported on the console like any other failure, while an unexpected
// exception leaves the console alone and puts its text on standard error. Both end with status 1.
TEST(ProgramExceptions, EveryWayOutRestoresBreakChecking) {
  const struct {
    const char* what;
    std::function<void()> raise;
    bool atTheConsole;
    std::string outputEnd;  // after the menu
    std::string errors;
  } cases[] = {
      {"no memory", [] { throw std::bad_alloc(); }, false,
       "\r\nOut of string space in module DEBUNDL  at address PPPP:PPPP\r\n", ""},
      {"no memory at the console", [] { throw std::bad_alloc(); }, true,
       "\r\nOut of string space in module DEBUNDL  at address PPPP:PPPP\r\n"
       "\r\nHit any key to return to system\r\n",
       ""},
      {"a fault", [] { throw std::logic_error("a fault at the menu"); }, false, "",
       "debundle: a fault at the menu\n"},
      {"a failure", [] { fail(FailureCode::DeviceIoError); }, false,
       "\r\nDevice I/O error in module DEBUNDL  at address PPPP:PPPP\r\n", ""},
  };
  for (const auto& c : cases) {
    ThrowingKeysHost host(c.raise);
    host.inputConsole = host.outputConsole = c.atTheConsole;
    host.keysAfterPrompt = {"k"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProgram(host, ""), 1) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors) << c.what;
    // Checked along with the two below: had break checking never been turned off, finding it on at
    // the end would prove nothing.
    EXPECT_TRUE(host.offAtTheMenu) << c.what;
    EXPECT_FALSE(host.breakCheckingOff) << c.what;
    EXPECT_EQ(host.breakRestores, 1) << c.what;
    EXPECT_EQ(testing::withoutPlaces(host.output), kMenu + c.outputEnd) << c.what;
  }
}

}  // namespace
}  // namespace debundle
