/*
 * Turns the text of a file name into a HostPath and recognises device names. parseFileName takes
 * off a drive letter, checks the remaining characters, then splits at separators and folds each
 * component to upper case. It does not consult isDeviceName, so a caller that must refuse devices
 * asks separately.
 */
#include "fileio/file_name.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace debundle {
namespace {

constexpr std::string_view kForbidden = "\"+,:;<=>[]|*?";

// The devices that Windows reserves whatever follows the name, besides COM
// and LPT with a unit.
constexpr std::array<std::string_view, 7> kDevices{"CON",    "PRN",     "AUX",   "NUL",
                                                   "CONIN$", "CONOUT$", "CLOCK$"};
// The units 1, 2 and 3 written as superscripts: in UTF-8, and in code page
// 437, which has only the superscript two.
constexpr std::array<std::string_view, 4> kUnitSuperscripts{"\xC2\xB9", "\xC2\xB2", "\xC2\xB3",
                                                            "\xFD"};

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A.TXT and A. pass, .A and A.B.C fail; .. is exempt so that a path can climb to the parent.
void checkComponent(std::string_view component, const Where& where) {
  if (component == "." || component == "..") return;
  if (component.starts_with('.') || std::count(component.begin(), component.end(), '.') > 1) {
    fail(FailureCode::BadFileName, where);
  }
}

}  // namespace

bool isDeviceName(std::string_view name) {
  // For a name of only blanks and dots, npos + 1 wraps to 0 and leaves it empty.
  const std::string upper = upperCase(name.substr(0, name.find_last_not_of(" .") + 1));
  if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) return true;
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  // Exactly one unit must follow, so COM1 matches while COM and COM10 do not.
  const std::string_view unit = std::string_view(upper).substr(3);
  return (unit.size() == 1 && unit[0] >= '0' && unit[0] <= '9') ||
         std::find(kUnitSuperscripts.begin(), kUnitSuperscripts.end(), unit) !=
             kUnitSuperscripts.end();
}

HostPath parseFileName(std::string_view name, const Where& where) {
  if (name.empty()) fail(FailureCode::BadFileNameOrNumber, where);
  HostPath path;
  if (name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0])) {
    path.drive = upperCase(name.substr(0, 1))[0];
    name.remove_prefix(2);
  }
  // The colon is forbidden as well, so the drive must be gone by now; 1:A fails here.
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
      fail(FailureCode::BadFileName, where);
    }
  }
  path.fromRoot = !name.empty() && isSeparator(name.front());
  while (!name.empty()) {
    const auto end = std::find_if(name.begin(), name.end(), isSeparator);
    const std::string_view component = name.substr(0, static_cast<std::size_t>(end - name.begin()));
    // The last component has no separator after it, hence the cap.
    name.remove_prefix(std::min(name.size(), component.size() + 1));
    if (component.empty() || component == ".") continue;
    checkComponent(component, where);
    path.components.push_back(upperCase(component));
  }
  if (path.components.empty()) fail(FailureCode::BadFileName, where);
  return path;
}

}  // namespace debundle
