// The real executable on a pseudo-terminal: the menu at a keyboard, the
// failure prompt, and the terminal's settings on every way out.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <string>

#include "support/failure_matchers.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace debundle {
namespace {

using namespace debundle::testing;
using std::chrono::milliseconds;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.write("TANVO.BND", Bytes(100, 'x')); }
  TempDir folder;
};

TEST_F(TerminalTest, DigitAnswersTheMenu) {
  TerminalSession session(folder.path(), {});
  ASSERT_TRUE(session.waitFor("Press ESC to cancel"));
  session.type("6");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_NE(session.screen().find("Press ESC to cancel\r\n\r\nDone.\r\n"), std::string::npos)
      << session.screen();
  EXPECT_EQ(folder.read("3.GIF").size(), 91033u);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

TEST_F(TerminalTest, EscapeCancels) {
  TerminalSession session(folder.path(), {});
  ASSERT_TRUE(session.waitFor("Press ESC to cancel"));
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.screen().find("Done."), std::string::npos);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"TANVO.BND"});
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

TEST_F(TerminalTest, ExtendedKeysCtrlCAndOtherKeysDoNotCancel) {
  TerminalSession session(folder.path(), {});
  ASSERT_TRUE(session.waitFor("Press ESC to cancel\r\n"));
  // A sequence longer than any key's is read whole: none of its digits is
  // taken for a choice.
  std::string overlong = "\x1b[";
  for (int k = 0; k < 300; ++k) overlong += "6;";
  overlong += "6~";
  for (const char* key : {"\x1b[A", "\x1bOP", "\x1b[15~", "\x03", "x", "0", "\r"}) {
    session.type(key);
    EXPECT_TRUE(session.stillRunningAfter(milliseconds(200))) << "ended by key " << +key[0];
  }
  session.type(overlong);
  EXPECT_TRUE(session.stillRunningAfter(milliseconds(200))) << "ended by an overlong sequence";
  session.type("6");
  EXPECT_EQ(session.waitForExit(), 0);
  // Keys are not echoed: after the menu comes only the empty line and "Done.".
  EXPECT_TRUE(session.screen().ends_with("Press ESC to cancel\r\n\r\nDone.\r\n"))
      << session.screen();
}

TEST_F(TerminalTest, FailurePromptWaitsForAKeyTypedAfterIt) {
  TerminalSession session(folder.path(), {});
  ASSERT_TRUE(session.waitFor("Press ESC to cancel"));
  session.type("1xyz");  // walls, which are missing, and keys typed ahead of the prompt
  ASSERT_TRUE(session.waitFor("Hit any key to return to system"));
  EXPECT_TRUE(session.stillRunningAfter(milliseconds(500)));
  session.type("k");
  EXPECT_EQ(session.waitForExit(), 1);
  EXPECT_NE(withoutPlaces(session.screen()).find("\r\n\r\nFile not found" + kPlace),
            std::string::npos);
  EXPECT_TRUE(session.screen().ends_with("\r\n\r\nHit any key to return to system\r\n"))
      << session.screen();
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

TEST_F(TerminalTest, TerminationSignalRestoresTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    TerminalSession session(folder.path(), {});
    ASSERT_TRUE(session.waitFor("Press ESC to cancel"));
    EXPECT_FALSE(sameSettings(session.settings(), session.settingsAtStart()));
    session.sendSignal(signal);
    EXPECT_EQ(session.waitForExit(), 128 + signal);
    EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart())) << signal;
  }
}

// The real program's units on a keyboard that raises an exception: at the
// menu, the terminal comes back as it was, whatever the exception.
TEST_F(TerminalTest, AnExceptionAtTheMenuRestoresTheTerminal) {
  const struct {
    const char* key;
    std::string screenEnd;
  } cases[] = {
      {"!", "Press ESC to cancel\r\n\r\nOut of string space in module DEBUNDL  at address "},
      {"?", "Press ESC to cancel\r\ndebundle: a fault at the menu\n"},
  };
  for (const auto& c : cases) {
    TerminalSession session(folder.path(), {}, FAILING_KEYS_EXE);
    ASSERT_TRUE(session.waitFor("Press ESC to cancel"));
    EXPECT_FALSE(sameSettings(session.settings(), session.settingsAtStart()));
    session.type(c.key);
    // The prompt drops keys typed during its pause, so the answer waits.
    if (session.waitFor("Hit any key to return to system", milliseconds(500)) &&
        session.stillRunningAfter(milliseconds(500))) {
      session.type("k");
    }
    EXPECT_EQ(session.waitForExit(), 1) << c.key;
    EXPECT_NE(session.screen().find(c.screenEnd), std::string::npos) << session.screen();
    EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart())) << c.key;
  }
}

}  // namespace
}  // namespace debundle

#else

TEST(TerminalTest, NeedsAPosixTerminal) {
  GTEST_SKIP() << "these tests drive a POSIX pseudo-terminal; the Windows console has none";
}

#endif
