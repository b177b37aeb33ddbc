// Runs the real executables in a folder: with redirected standard streams,
// or debundle on a pseudo-terminal that a test types into.
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#include <termios.h>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace debundle::testing {

struct RunResult {
  int exitStatus;  // 128 + signal number when killed
  std::string output;
  std::string errors;      // standard error
  long peakKilobytes = 0;  // the largest resident set the program had
};

enum class StandardOutput { File, Closed, BrokenPipe };

// The most bytes the program may write to any one file (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so that a write past it fails as on a full disk); none
// when empty. POSIX only.
using FileSizeLimit = std::optional<std::uint64_t>;

// For a test that stands a file size limit for a full disk.
#ifdef _WIN32
#define NEEDS_FILE_SIZE_LIMIT() \
  GTEST_SKIP() << "Windows has no file size limit to stand for a full disk"
#else
#define NEEDS_FILE_SIZE_LIMIT()
#endif

// A program still running after this long is killed and reported so.
constexpr std::chrono::seconds kHungAfter{30};

// Runs `program` in `folder`: standard input is a file holding `input`,
// standard output a file unless it is closed or a pipe that nobody reads,
// standard error a file.
RunResult runProgram(const char* program, const std::filesystem::path& folder,
                     const std::vector<std::string>& args, std::string_view input,
                     StandardOutput output, FileSizeLimit fileSizeLimit = std::nullopt);

// The programs under test: debundle and bundle as built beside the tests,
// or those that DEBUNDLE_UNDER_TEST and BUNDLE_UNDER_TEST name. The
// WebAssembly build is tested so, through scripts/debundle-wasm and
// scripts/bundle-wasm (ctest --preset wasm).
const char* debundleUnderTest();
const char* bundleUnderTest();
bool wasiUnderTest();

// For a test of what WASI cannot express, or that is not the program's own
// under Node; and for one case of a table (true under WASI, saying why).
#define SKIP_UNDER_WASI(reason) \
  if (wasiUnderTest()) GTEST_SKIP() << "under WASI: " << reason
bool skipCaseUnderWasi(std::string_view what, std::string_view reason);
// For a test that compares the program under test with the native one.
#define SKIP_UNDER_NATIVE() \
  if (!wasiUnderTest()) GTEST_SKIP() << "the native program is the one under test"
// bundle's preview and export write PNG files with libpng, which the
// WebAssembly build lacks.
constexpr std::string_view kNoPreview = "bundle has no preview or export without libpng";
// Nor does it read images from PNG files.
constexpr std::string_view kNoPngInput = "bundle reads no PNG without libpng";
// replace goes on past a block that fails to decode, which a build without
// exceptions cannot.
constexpr std::string_view kNoReplace = "bundle has no replace without exceptions";

// runProgram with debundle, and with bundle.
RunResult runRedirected(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        std::string_view input = {}, StandardOutput output = StandardOutput::File,
                        FileSizeLimit fileSizeLimit = std::nullopt);
RunResult runBundle(const std::filesystem::path& folder, const std::vector<std::string>& args,
                    FileSizeLimit fileSizeLimit = std::nullopt);

#ifndef _WIN32
class TerminalSession {
 public:
  // Runs `program` (debundle unless told) in `folder` on a new terminal.
  TerminalSession(const std::filesystem::path& folder, const std::vector<std::string>& args,
                  const char* program = DEBUNDLE_EXE);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void type(std::string_view keys);
  // Reads the terminal until `text` has appeared; false after `timeout`.
  bool waitFor(std::string_view text,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Whether the program is still running after waiting `grace` for it.
  bool stillRunningAfter(std::chrono::milliseconds grace);
  int waitForExit();
  void sendSignal(int signal);
  const std::string& screen() const { return screen_; }
  termios settings() const;
  const termios& settingsAtStart() const { return atStart_; }

 private:
  void drain(int timeoutMs);

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  int status_ = -1;
  std::string screen_;
  termios atStart_{};
};

bool sameSettings(const termios& a, const termios& b);
#endif

}  // namespace debundle::testing
