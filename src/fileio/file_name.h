// File names as the archives and conversions give them: case-insensitive,
// folded to upper case, `\` and `/` both separating directories, a leading
// drive letter allowed. Refused names raise "Bad file name".
#pragma once

#include <string>
#include <string_view>

#include "base/failure.h"
#include "platform/host.h"

namespace debundle {

HostPath parseFileName(std::string_view name, const Where& where = Where::current());

// Whether a name (without extension) is one that DOS and Windows reserve for
// a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, CLOCK$, COM0 to COM9 and
// LPT0 to LPT9, COM and LPT with a superscript 1, 2 or 3 (in UTF-8 or in
// code page 437), in any case, and with trailing blanks and dots, which
// those systems ignore.
bool isDeviceName(std::string_view name);

}  // namespace debundle
