// What the host mapping needs from the system beyond its files: the
// terminal's modes and the permission bits of files. POSIX systems have
// both (system_modes_posix.cc); WASI shows neither, so there the terminal
// stays as it is and no file is marked read-only (system_modes_wasi.cc).
// The build picks one.
#pragma once

#include <sys/stat.h>

namespace debundle {

// A closed pipe on standard output must not stop a conversion.
void ignoreBrokenPipe();

// The columns of the terminal on standard output; 0 when it tells none.
int terminalColumns();

// Switches a terminal on standard input to keys one by one without echo,
// the interrupt keys arriving as characters, until restoreTerminal(), also
// when a termination signal ends the program. Keys typed ahead are kept.
void enterRawMode();
bool inRawMode();
void restoreTerminal();
// Drops the keys typed and not yet read.
void discardTypedKeys();

// A regular file that no one may write to.
bool markedReadOnly(const struct stat& entry);

}  // namespace debundle
