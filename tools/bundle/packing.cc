/*
 * Helpers for messages and byte tests, and the one route of a refusal: raiseRefusal hands `raise`
 * a BundleError with a handler that prints through reportRefusal and returns the status kept here.
 * That status is a single global, so refusalsEndWith has to run before the refusal it is meant
 * for.
 */
#include "bundle/packing.h"

#include <algorithm>
#include <iostream>

#include "base/failure.h"

namespace debundle {

namespace {
int gRefusedStatus = 1;
}  // namespace

int reportRefusal(const char* what) {
  std::cerr << "bundle: " << what << '\n';
  return gRefusedStatus;
}

void refusalsEndWith(int status) {
  gRefusedStatus = status;
}

void raiseRefusal(const std::string& message) {
  raise(BundleError(message), [](const BundleError& error) { return reportRefusal(error.what()); });
}

std::string baseName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool hasText(const Bytes& bytes, std::size_t at, std::string_view text) {
  // The size is compared first because the subtraction is unsigned and would wrap for an `at` past
  // the end.
  return bytes.size() >= at && bytes.size() - at >= text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string withThousands(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits remains: 1836032 gets one at i = 1 (6 left)
    // and i = 4 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace debundle
