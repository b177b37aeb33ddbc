// debundle as built from its own units, on the POSIX host mapping with one
// change: at the keyboard, "!" raises std::bad_alloc and "?" a
// std::logic_error, as a lack of memory or a fault deep inside a run would.
// The terminal tests end the real program this way at the menu.
#include <new>
#include <span>
#include <stdexcept>

#include "platform/posix_host.h"
#include "shell/command_argument.h"
#include "shell/program.h"

namespace {

class FailingKeysHost final : public debundle::PosixHost {
 public:
  std::optional<std::string> waitKey() override {
    std::optional<std::string> key = PosixHost::waitKey();
    if (key == "!") throw std::bad_alloc();
    if (key == "?") throw std::logic_error("a fault at the menu");
    return key;
  }
};

}  // namespace

int main(int argc, char** argv) {
  FailingKeysHost host;
  const char* const* first = argv + 1;
  const std::span<const char* const> words(first, static_cast<std::size_t>(argc - 1));
  return debundle::runDebundle(host, debundle::formCommandArgument(words));
}
