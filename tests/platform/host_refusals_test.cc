// One table of refusals run against the in-memory host and this system's
// host mapping: bundle check unpacks in memory, so the memory host must
// refuse, and accept, what the real one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>

#include "base/ascii.h"
#include "platform/memory_host.h"
#include "support/failure_matchers.h"
#include "support/host_file_test.h"
#ifdef _WIN32
#include "platform/windows_host.h"
#else
#include "platform/posix_host.h"
#endif

namespace debundle {
namespace {

namespace fs = std::filesystem;

// Each test runs in its own temporary folder, which the real host maps; the
// memory host keeps its files by upper-case name.
template <typename HostType>
class HostRefusals : public testing::HostFileTest<HostType> {
 protected:
  static constexpr bool kInMemory = std::is_same_v<HostType, MemoryHost>;

  void addFile(const std::string& name, const Bytes& bytes, bool readOnly = false) {
    if constexpr (kInMemory) {
      this->host.addFile(upperCase(name), bytes);
      this->host.files[upperCase(name)].readOnly = readOnly;
    } else {
      this->folder.write(name, bytes);
      if (readOnly) fs::permissions(this->folder / name, fs::perms::owner_read);
    }
  }

  void addFolder(const std::string& name) {
    if constexpr (kInMemory) {
      this->host.folders.insert(upperCase(name));
    } else {
      fs::create_directory(this->folder / name);
    }
  }

  Bytes bytesOf(const std::string& name) {
    if constexpr (kInMemory) {
      return this->host.bytesOf(upperCase(name));
    } else {
      return this->folder.read(name);
    }
  }

  void TearDown() override {
    if constexpr (!kInMemory) {
      // A read-only file must be writable again for the folder to go.
      for (const auto& entry : fs::directory_iterator(this->folder.path())) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    testing::HostFileTest<HostType>::TearDown();
  }
};

#ifdef _WIN32
using Hosts = ::testing::Types<MemoryHost, WindowsHost>;
#else
using Hosts = ::testing::Types<MemoryHost, PosixHost>;
#endif
// The tests' names say which host they ran on.
struct HostName {
  template <typename HostType>
  static std::string GetName(int) {
    return std::is_same_v<HostType, MemoryHost> ? "MemoryHost" : "SystemHost";
  }
};
TYPED_TEST_SUITE(HostRefusals, Hosts, HostName);

TYPED_TEST(HostRefusals, RefusesAsTheRealHostDoes) {
  this->addFile("locked.dat", {9}, true);
  this->addFolder("DIR.DAT");
  const struct {
    const char* what;
    const char* name;
    FileAccess access;
    const char* message;
  } cases[] = {
      {"a missing archive", "MISSING.BND", FileAccess::ReadExisting, "File not found"},
      {"an archive in a missing folder", "NODIR/X.BND", FileAccess::ReadExisting, "Path not found"},
      {"an output in a missing folder", "NODIR/X.DAT", FileAccess::WriteReplacing,
       "Path not found"},
      {"a folder as the archive", "DIR.DAT", FileAccess::ReadExisting, "Path/File access error"},
      {"a folder as an output", "dir.dat", FileAccess::WriteReplacing, "Path/File access error"},
      {"a read-only output", "LOCKED.DAT", FileAccess::WriteReplacing, "Path/File access error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FAILS_WITH(this->file.open(c.name, c.access), c.message);
    EXPECT_FALSE(this->file.isOpen());
  }
  EXPECT_EQ(this->bytesOf("locked.dat"), Bytes{9});
}

TYPED_TEST(HostRefusals, TheOpenArchiveIsNoOutput) {
  this->addFile("archive.bnd", {1, 2});
  ArchiveFile output(this->host);
  this->file.open("ARCHIVE.BND", FileAccess::ReadExisting);
  EXPECT_FAILS_WITH(output.open("archive.bnd", FileAccess::WriteReplacing),
                    "Path/File access error");
  EXPECT_EQ(this->file.readInt16(), 0x0201);
}

TYPED_TEST(HostRefusals, AcceptsAsTheRealHostDoes) {
  this->addFile("locked.dat", {9}, true);
  this->addFile("old.dat", Bytes(8, 'x'));
  this->addFolder("SUB");
  this->addFile("SUB/IN.BND", {1, 2});
  this->file.open("LOCKED.DAT", FileAccess::ReadExisting);  // read-only still reads
  EXPECT_EQ(this->file.readInt16(), 9);
  this->file.close();
  this->file.open("sub/in.bnd", FileAccess::ReadExisting);
  EXPECT_EQ(this->file.readInt16(), 0x0201);
  this->file.close();
  this->file.open("OLD.DAT", FileAccess::WriteReplacing);  // replaced whatever its case
  this->file.write(ByteBuffer::ofText("ab"));
  this->file.close();
  EXPECT_EQ(this->bytesOf("old.dat"), (Bytes{'a', 'b'}));
}

}  // namespace
}  // namespace debundle
