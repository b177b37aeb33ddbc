#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "platform/system_modes.h"

namespace debundle {
namespace {

// The terminal settings found at start, restored on every way out, also from
// a termination signal.
termios gSavedTerminal;
volatile std::sig_atomic_t gTerminalChanged = 0;
constexpr std::array kTerminationSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void restoreAndDie(int signal) {
  restoreTerminal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void ignoreBrokenPipe() {
  std::signal(SIGPIPE, SIG_IGN);
}

int terminalColumns() {
  winsize size{};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) return size.ws_col;
  return 0;
}

void enterRawMode() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0) return;
  termios raw = gSavedTerminal;
  // No line editing, no echo, and the interrupt keys arrive as characters.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gTerminalChanged = 1;
  for (const int signal : kTerminationSignals) std::signal(signal, restoreAndDie);
  // TCSANOW keeps keys typed ahead: they are the menu's first answers.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) gTerminalChanged = 0;
}

bool inRawMode() {
  return gTerminalChanged != 0;
}

void restoreTerminal() {
  if (gTerminalChanged) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  gTerminalChanged = 0;
}

void discardTypedKeys() {
  tcflush(STDIN_FILENO, TCIFLUSH);
}

bool markedReadOnly(const struct stat& entry) {
  return S_ISREG(entry.st_mode) && (entry.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace debundle
