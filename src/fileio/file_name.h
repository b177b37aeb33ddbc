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
// a device: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, and
// with trailing blanks, which those systems ignore.
bool isDeviceName(std::string_view name);

}  // namespace debundle
