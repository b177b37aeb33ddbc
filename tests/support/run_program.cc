#include "support/run_program.h"

namespace debundle::testing {

RunResult runRedirected(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        std::string_view input, StandardOutput output) {
  return runProgram(DEBUNDLE_EXE, folder, args, input, output);
}

RunResult runBundle(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  return runProgram(BUNDLE_EXE, folder, args, {}, StandardOutput::File);
}

}  // namespace debundle::testing
