#include "bundle/packing.h"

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

std::string withThousands(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace debundle
