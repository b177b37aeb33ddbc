#include "platform/system_modes.h"

namespace debundle {

// A WASI program has no signals and cannot change the terminal's modes: a
// terminal delivers its keys a line at a time, echoed, and the interrupt
// keys end the program as they would any other.
void ignoreBrokenPipe() {}

int terminalColumns() {
  return 0;
}

void enterRawMode() {}

bool inRawMode() {
  return false;
}

void restoreTerminal() {}

void discardTypedKeys() {}

// WASI shows a file's type and none of its permission bits.
bool markedReadOnly(const struct stat&) {
  return false;
}

}  // namespace debundle
