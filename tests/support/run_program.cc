#include "support/run_program.h"

namespace debundle::testing {

RunResult runRedirected(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        std::string_view input, StandardOutput output,
                        FileSizeLimit fileSizeLimit) {
  return runProgram(DEBUNDLE_EXE, folder, args, input, output, fileSizeLimit);
}

RunResult runBundle(const std::filesystem::path& folder, const std::vector<std::string>& args,
                    FileSizeLimit fileSizeLimit) {
  return runProgram(BUNDLE_EXE, folder, args, {}, StandardOutput::File, fileSizeLimit);
}

}  // namespace debundle::testing
