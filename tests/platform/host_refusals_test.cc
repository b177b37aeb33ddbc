// One table of refusals held against every host mapping: the memory host,
// on which bundle, the fuzzers and the unit tests run the conversions,
// refuses what the system's host refuses, with the same failure, and
// changes nothing when it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/memory_host.h"
#ifdef _WIN32
#include "platform/windows_host.h"
#else
#include "platform/posix_host.h"
#endif
#include "support/failure_matchers.h"
#include "support/host_file_test.h"

namespace debundle {
namespace {

namespace fs = std::filesystem;

// What a folder holds before each refusal: a file, a read-only file and a
// folder.
constexpr std::string_view kFile = "ARCHIVE.BND";
constexpr std::string_view kReadOnly = "LOCKED.DAT";
constexpr std::string_view kFolder = "DIR.DAT";

template <typename HostType>
class HostRefusalTest : public testing::HostFileTest<HostType> {
 protected:
  void SetUp() override {
    testing::HostFileTest<HostType>::SetUp();
    if constexpr (std::is_same_v<HostType, MemoryHost>) {
      this->host.addFile(std::string(kFile), {1, 2});
      this->host.addFile(std::string(kReadOnly), {9});
      this->host.files[std::string(kReadOnly)].readOnly = true;
      this->host.folders.insert(std::string(kFolder));
    } else {
      this->folder.write(std::string(kFile), {1, 2});
      this->folder.write(std::string(kReadOnly), {9});
      fs::permissions(this->folder / std::string(kReadOnly),
                      fs::perms::owner_read | fs::perms::group_read);
      fs::create_directory(this->folder / std::string(kFolder));
    }
  }

  void TearDown() override {
    if constexpr (!std::is_same_v<HostType, MemoryHost>) {
      fs::permissions(this->folder / std::string(kReadOnly), fs::perms::owner_all);
    }
    testing::HostFileTest<HostType>::TearDown();
  }

  // The names in the folder and the bytes of its files.
  std::vector<std::pair<std::string, Bytes>> contents() const {
    std::vector<std::pair<std::string, Bytes>> found;
    if constexpr (std::is_same_v<HostType, MemoryHost>) {
      for (const auto& [name, file] : this->host.files) found.emplace_back(name, file.bytes);
      for (const std::string& name : this->host.folders) found.emplace_back(name, Bytes{});
      std::sort(found.begin(), found.end());
    } else {
      for (const std::string& name : this->folder.names()) {
        const fs::path path = this->folder / name;
        found.emplace_back(name, fs::is_directory(path) ? Bytes{} : this->folder.read(name));
      }
    }
    return found;
  }
};

#ifdef _WIN32
using Hosts = ::testing::Types<MemoryHost, WindowsHost>;
#else
using Hosts = ::testing::Types<MemoryHost, PosixHost>;
#endif
TYPED_TEST_SUITE(HostRefusalTest, Hosts);

struct RefusalCase {
  const char* what;
  std::string name;
  FileAccess access;
  std::string_view message;
};

TYPED_TEST(HostRefusalTest, RefusesWhatTheProgramCannotUseAndChangesNothing) {
  const RefusalCase cases[] = {
      {"a read-only output", "locked.dat", FileAccess::WriteReplacing, "Path/File access error"},
      {"a folder as the output", "DIR.DAT", FileAccess::WriteReplacing, "Path/File access error"},
      {"a folder as the archive", "dir.dat", FileAccess::ReadExisting, "Path/File access error"},
      {"a missing archive", "MISSING.BND", FileAccess::ReadExisting, "File not found"},
      {"an output in a missing folder", "NODIR/X.DAT", FileAccess::WriteReplacing,
       "Path not found"},
      {"an archive in a missing folder", "NODIR\\X.BND", FileAccess::ReadExisting,
       "Path not found"},
  };
  const auto before = this->contents();
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FAILS_WITH(this->file.open(c.name, c.access), c.message);
    EXPECT_FALSE(this->file.isOpen());
    this->file.close();  // should the open have worked, the next case starts afresh
    EXPECT_EQ(this->contents(), before);
  }
}

TYPED_TEST(HostRefusalTest, TheOpenArchiveIsNoOutput) {
  ArchiveFile output(this->host);
  this->file.open("archive.bnd", FileAccess::ReadExisting);
  EXPECT_FAILS_WITH(output.open("ARCHIVE.BND", FileAccess::WriteReplacing),
                    "Path/File access error");
  EXPECT_EQ(this->file.readInt16(), 0x0201);
}

// What the refusals must not catch: an existing output, named in another
// case, is replaced and nothing else changes.
TYPED_TEST(HostRefusalTest, ReplacesAnOutputWhateverTheCaseOfItsName) {
  auto expected = this->contents();
  for (auto& [name, bytes] : expected) {
    if (name == kFile) bytes = {'a', 'b'};
  }
  this->file.open("archive.bnd", FileAccess::WriteReplacing);
  this->file.write(ByteBuffer::ofText("ab"));
  this->file.close();
  EXPECT_EQ(this->contents(), expected);
}

TYPED_TEST(HostRefusalTest, AReadOnlyFileStillReads) {
  this->file.open("LOCKED.DAT", FileAccess::ReadExisting);
  EXPECT_EQ(this->file.readInt16(), 9);
}

}  // namespace
}  // namespace debundle
