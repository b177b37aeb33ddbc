// File names as the archives and conversions give them: case-insensitive,
// folded to upper case, `\` and `/` both separating directories, a leading
// drive letter allowed. Refused names raise "Bad file name".
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "shell/failure.h"

namespace debundle {

HostPath parseFileName(std::string_view name, const Where& where = Where::current());

// ASCII upper-casing: only a to z change.
std::string upperCase(std::string_view text);

}  // namespace debundle
