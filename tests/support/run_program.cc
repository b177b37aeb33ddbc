/*
 * Chooses which executables the tests run and passes the run on to runProgram. An environment
 * variable overrides the path compiled in, and the choice for debundle also decides whether tests
 * count as running under WASI.
 */
#include "support/run_program.h"

#include <cstdlib>
#include <iostream>

namespace debundle::testing {
namespace {

const char* programUnderTest(const char* variable, const char* built) {
  const char* named = std::getenv(variable);
  // A variable set to nothing counts as unset.
  return named != nullptr && *named != '\0' ? named : built;
}

}  // namespace

const char* debundleUnderTest() {
  return programUnderTest("DEBUNDLE_UNDER_TEST", DEBUNDLE_EXE);
}

const char* bundleUnderTest() {
  return programUnderTest("BUNDLE_UNDER_TEST", BUNDLE_EXE);
}

bool wasiUnderTest() {
  // Compares the text of the paths, so any override other than the built path itself counts as
  // WASI. BUNDLE_UNDER_TEST has no say.
  return std::string_view(debundleUnderTest()) != DEBUNDLE_EXE;
}

bool skipCaseUnderWasi(std::string_view what, std::string_view reason) {
  if (!wasiUnderTest()) return false;
  std::cout << "skipped under WASI: " << what << ": " << reason << '\n';
  return true;
}

RunResult runRedirected(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        std::string_view input, StandardOutput output,
                        FileSizeLimit fileSizeLimit) {
  return runProgram(debundleUnderTest(), folder, args, input, output, fileSizeLimit);
}

RunResult runBundle(const std::filesystem::path& folder, const std::vector<std::string>& args,
                    FileSizeLimit fileSizeLimit) {
  return runProgram(bundleUnderTest(), folder, args, {}, StandardOutput::File, fileSizeLimit);
}

}  // namespace debundle::testing
