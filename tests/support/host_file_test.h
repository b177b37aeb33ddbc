// A fixture for a host mapping's file tests: each runs inside its own
// temporary folder, as the program runs in the folder that holds the
// archives, with an ArchiveFile on the host.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "fileio/archive_file.h"
#include "support/temp_dir.h"

namespace debundle::testing {

template <typename HostType>
class HostFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  TempDir folder;
  std::filesystem::path previous;
  HostType host;
  ArchiveFile file{host};
};

}  // namespace debundle::testing
