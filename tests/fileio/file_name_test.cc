/*
 * Checks how a typed file name is turned into a host path, which names are refused, and which
 * names count as devices. Parsing yields an optional drive letter, a flag for a leading separator
 * and the upper-cased components. Device names are asked about separately, through a plain yes or
 * no.
 */
#include "fileio/file_name.h"

#include <gtest/gtest.h>

#include "support/failure_matchers.h"

namespace debundle {
namespace {

// The defaults describe a relative name without a drive, so a row spells out these fields only
// where they differ.
struct NameCase {
  const char* name;
  std::vector<std::string> components;
  bool fromRoot = false;
  char drive = 0;
};

// Both separators split alike. A "." component disappears while ".." is kept, so "./a/../b"
// becomes A, "..", B. The drive is taken out of the components and folded too: "c:x.dat" gives 'C'
// and X.DAT.
TEST(FileName, FoldsAndSplitsUsableNames) {
  const NameCase cases[] = {
      {"1.gif", {"1.GIF"}},
      {"walls.bnd", {"WALLS.BND"}},
      {"Mixed.Tun", {"MIXED.TUN"}},
      {"sub\\x.dat", {"SUB", "X.DAT"}},
      {"sub/x.dat", {"SUB", "X.DAT"}},
      {"./a/../b", {"A", "..", "B"}},
      {"\\top.bnd", {"TOP.BND"}, true},
      {"c:x.dat", {"X.DAT"}, false, 'C'},
      {"\xE9t\xE9.tun", {"\xE9T\xE9.TUN"}},  // only a to z change
  };
  for (const NameCase& c : cases) {
    const HostPath path = parseFileName(c.name);
    EXPECT_EQ(path.components, c.components) << c.name;
    EXPECT_EQ(path.fromRoot, c.fromRoot) << c.name;
    EXPECT_EQ(path.drive, c.drive) << c.name;
  }
}

// An empty name has its own message. The others break a rule in some component: a leading dot, a
// second dot, a forbidden character, or a drive that is not one letter with a name after it.
// "dir.a.b/x" shows that folders obey the same rules as the last component.
TEST(FileName, RefusesNamesTheFileLayerCannotUse) {
  EXPECT_FAILS_WITH(parseFileName(""), "Bad file name or number");
  const char* refused[] = {
      ".TUN", "A.B.TUN", "X\x01.TUN", "A\tB", "A\"B",      "A+B",       "A,B",
      "AB:C", "A;B",     "A<B",       "A=B",  "A>B",       "A[B",       "A]B",
      "A|B",  "A*",      "A?",        "1:X",  ".hidden/x", "dir.a.b/x", "c:",
  };
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FAILS_WITH(parseFileName(name), "Bad file name");
  }
}

TEST(FileName, DeviceNames) {
  // Plain, with unit 0, the console and clock devices, trailing blanks and
  // dots; then COM and LPT with a superscript unit: two in code page 437,
  // one to three in UTF-8.
  const char* devices[] = {
      "CON",     "prn",         "Aux",         "nul",           "COM1",   "com9",
      "LPT1",    "lpt9",        "NUL  ",       "COM0",          "lpt0",   "CONIN$",
      "conout$", "Clock$",      "NUL.",        "CON. .",        "AUX . ", "COM1..",
      "COM\xFD", "COM\xC2\xB9", "lpt\xC2\xB2", "LPT\xC2\xB3 .",
  };
  for (const char* name : devices) EXPECT_TRUE(isDeviceName(name)) << name;
  // Near misses: a unit of two digits, a leading blank, a real extension, half of a UTF-8
  // sequence, or a superscript byte after a name that takes no unit.
  const char* others[] = {
      "",        "CONX",    "NU",          "COM10",       "LPT",    "COMA",        " CON",
      "CONSOLE", ".CON",    "CON.X",       "CONIN",       "CLOCK",  "COM\xC2\xB4", "COM\xB9",
      "COM\xFC", "COM\xC2", "COM\xB2\xC2", "LPT\xFD\xFD", "CO\xFD",
  };
  for (const char* name : others) EXPECT_FALSE(isDeviceName(name)) << name;
}

}  // namespace
}  // namespace debundle
