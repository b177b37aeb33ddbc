// What the packer's units share: files as bytes in memory, and the one
// failure of the packer, which names the file and the reason and is
// reported once, by main (where it can be thrown; see base/failure.h).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/int_fields.h"

namespace debundle {

struct InputFile {
  std::string name;  // as the user gave it
  Bytes bytes;
};

class BundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What main prints for a refusal or any other fault, and the exit status:
// "bundle: WHAT" on standard error, and 1 unless the command chose another.
int reportRefusal(const char* what);

// The exit status of a refusal from here on: the running command's choice
// (diff keeps 1 for "they differ").
void refusalsEndWith(int status);

// Raises the BundleError `message`.
[[noreturn]] void raiseRefusal(const std::string& message);

// Raises the BundleError "FILE: reason".
[[noreturn]] inline void refuse(std::string_view file, std::string_view reason) {
  raiseRefusal(std::string(file) + ": " + std::string(reason));
}

// The last component of a path, after any `/` or `\`.
std::string baseName(std::string_view path);

// "1,836,032": byte counts in messages.
std::string withThousands(std::int64_t value);

// The extension of the PNG files bundle reads, which it takes in any case.
inline constexpr std::string_view kPngExtension = ".PNG";

// Whether `bytes` hold `text` at offset `at`: a signature or a chunk name.
bool hasText(const Bytes& bytes, std::size_t at, std::string_view text);

// "1 file", "3 files": a count and the word for what it counts.
std::string counted(std::size_t count, std::string_view one, std::string_view many);

}  // namespace debundle
