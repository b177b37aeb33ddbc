// debundle: unpacks the game's archives in the current folder. main only
// picks the host mapping and hands it the command line; runDebundle is the
// one place where a failure becomes the failure report.
#include <span>

#ifdef _WIN32
#include "platform/windows_host.h"
#else
#include "platform/posix_host.h"
#endif
#include "shell/command_argument.h"
#include "shell/program.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  debundle::WindowsHost host;
#else
  debundle::PosixHost host;
#endif
  const char* const* first = argv + 1;
  const std::span<const char* const> words(first, static_cast<std::size_t>(argc - 1));
  return debundle::runDebundle(host, debundle::formCommandArgument(words));
}
