#include "bundle/bundle_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include "convert/block_decoder.h"
#include "convert/wall_board_converter.h"
#include "fileio/byte_buffer.h"

namespace debundle {
namespace {

// How a new file reached its name: not at all, moved there, or given it as
// a second name beside its own.
enum class Placed { Not, Moved, Linked };

// The few system calls that differ between POSIX and Windows.
#ifdef _WIN32
using FileStatus = struct _stat64;
int statusOf(int file, FileStatus& status) {
  return _fstat64(file, &status);
}
int openToRead(const Path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}
// CREATE_NEW: fails when anything, a link included, has the name.
int createNew(const Path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long readSome(int file, std::uint8_t* into, std::size_t count) {
  return _read(file, into, static_cast<unsigned>(std::min<std::size_t>(count, 1 << 20)));
}
long writeSome(int file, const std::uint8_t* from, std::size_t count) {
  return _write(file, from, static_cast<unsigned>(std::min<std::size_t>(count, 1 << 20)));
}
int flushToDisk(int file) {
  return _commit(file);
}
int closeFile(int file) {
  return _close(file);
}
// Gives the file at `from` the name `to`; without `replace`, fails with
// EEXIST when `to` exists, in the same step.
Placed renameOnto(const Path& from, const Path& to, bool replace) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(from.c_str(), to.c_str(), flags)) return Placed::Moved;
  const DWORD error = GetLastError();
  errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EACCES;
  return Placed::Not;
}
#else
using FileStatus = struct stat;
int statusOf(int file, FileStatus& status) {
  return fstat(file, &status);
}
// Never waits: a FIFO opens at once, and is then refused as no regular file.
int openToRead(const Path& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
int createNew(const Path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
long readSome(int file, std::uint8_t* into, std::size_t count) {
  return ::read(file, into, count);
}
long writeSome(int file, const std::uint8_t* from, std::size_t count) {
  return ::write(file, from, count);
}
int flushToDisk(int file) {
  return fsync(file);
}
int closeFile(int file) {
  return ::close(file);
}
Placed moveOnto(const Path& from, const Path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? Placed::Moved : Placed::Not;
}
Placed renameOnto(const Path& from, const Path& to, bool replace) {
  if (replace) return moveOnto(from, to);
  // A second name fails when `to` exists, in the same step; the new file's
  // own name is then removed with it.
  if (link(from.c_str(), to.c_str()) == 0) return Placed::Linked;
  // A file system without hard links: the check and the rename are two steps.
  if (errno != EPERM && errno != ENOTSUP) return Placed::Not;
  if (anythingAt(to)) {
    errno = EEXIST;
    return Placed::Not;
  }
  return moveOnto(from, to);
}
#endif

// No room on the disk, in the user's quota or under the file size limit.
bool isDiskFull(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC || error == EFBIG;
}

// The folder a new file at `path` goes into, as the user named it.
std::string folderOf(const Path& path) {
  const std::string& text = path.string();
  const std::size_t slash = text.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? text.substr(0, 1) : text.substr(0, slash);
}

[[noreturn]] void refuseWrite(const Path& path, int error) {
  if (isDiskFull(error)) refuse(path.string(), "no space left");
  if (error == EEXIST) refuse(path.string(), "exists; give --force to replace it");
  if (error == ENOENT) {
    refuse(path.string(), "cannot be written: the folder " + folderOf(path) + " does not exist");
  }
  if (error == ENOTDIR) {
    refuse(path.string(), "cannot be written: " + folderOf(path) + " is not a folder");
  }
  refuse(path.string(), "cannot be written (" + systemReason(error) + ")");
}

// Why a file that exists, or should, cannot be opened to read.
[[noreturn]] void refuseRead(const std::string& path, int error) {
  if (isFolder(path)) refuse(path, "is a folder");
  if (error == ENOENT || error == ENOTDIR) refuse(path, "no such file");
  if (error == EACCES || error == EPERM) refuse(path, "permission denied");
  refuse(path, "cannot be read (" + systemReason(error) + ")");
}

[[noreturn]] void refuseSize(const std::string& path, std::uint64_t size, const InputLimit& limit) {
  refuse(path,
         "is " + withThousands(static_cast<std::int64_t>(size)) + " bytes long; " + limit.holds);
}

InputLimit limitOf(std::uint64_t bytes, std::string_view holds) {
  return {bytes, std::string(holds) + withThousands(static_cast<std::int64_t>(bytes))};
}

// An open file, closed on every way out.
class OpenFile {
 public:
  explicit OpenFile(int file) : file_(file) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (file_ >= 0) closeFile(file_);
  }

  int get() const { return file_; }
  // Closes now; false when the close fails, as a last write may.
  bool close() { return closeFile(std::exchange(file_, -1)) == 0; }

 private:
  int file_;
};

// A new file beside the target, removed on every way out unless it was
// renamed to the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const Path& target) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = target;
      // Three appends: GCC 12 misreads "." + std::string at -O3.
      path_ += '.';
      path_ += std::to_string(random() % 1'000'000'000);
      path_ += ".part";
      const int file = createNew(path_);
      if (file >= 0) {
        file_.emplace(file);
        return;
      }
      if (errno != EEXIST) refuseWrite(target, errno);
    }
    refuse(target.string(), "cannot be written (no free name for a new file beside it)");
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    file_.reset();
    if (!renamed_) removeFile(path_);
  }

  int file() const { return file_->get(); }
  bool close() { return file_->close(); }
  const Path& path() const { return path_; }
  void renamed() { renamed_ = true; }

 private:
  Path path_;
  std::optional<OpenFile> file_;
  bool renamed_ = false;
};

}  // namespace

std::string systemReason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

InputLimit plainFileLimit(ArchiveKind kind) {
  constexpr auto kImage = static_cast<std::uint64_t>(BlockDecoder::kImageSize);
  switch (kind) {
    case ArchiveKind::Walls:
      return limitOf(kWalls.outputHeader + kWalls.blockCount * kImage, "it must be exactly ");
    case ArchiveKind::Boards:
      return limitOf(kBoards.outputHeader + kBoards.blockCount * kImage, "it must be exactly ");
    case ArchiveKind::Story:
      // Two records of at most 32,767 bytes, each CR widened to CR LF.
      return limitOf(4 * (ByteBuffer::kMaxSize + 1), "a story file holds at most ");
    case ArchiveKind::Songs:
      return limitOf(ByteBuffer::kMaxSize, "a song holds at most ");
    case ArchiveKind::Sounds:
      // An audio file of about 3 seconds at the highest rates, in many
      // channels, with room for the tags and pictures that such files carry.
      return limitOf(1 << 26, "a sound file holds at most ");
    case ArchiveKind::Tanvo:
      // A GIF, or a PNG that bundle encodes as one: the size of the GIF is
      // checked against its place once it is made.
      return limitOf(16 << 20, "a picture file holds at most ");
  }
  return limitOf(0, "");
}

// A walls archive at its largest: the header, then per block its length,
// its W and a stream as long as a buffer.
InputLimit archiveLimit() {
  return limitOf(
      kWalls.archiveHeader + kWalls.blockCount * (4 + std::uint64_t{ByteBuffer::kMaxSize}),
      "an archive holds at most ");
}

// A palette is 768 bytes, or the PLTE of a PNG or the colour table of a
// GIF, which may be an image of any size.
InputLimit paletteLimit() {
  return limitOf(16 << 20, "a palette file holds at most ");
}

// Room for a 64 x 64 PNG of 16-bit RGBA stored uncompressed, and the
// chunks that image editors add.
InputLimit imageFileLimit() {
  return limitOf(1 << 20, "an image file holds at most ");
}

InputFile readInput(const std::string& path, const InputLimit& limit) {
  const int opened = openToRead(Path(path));
  if (opened < 0) refuseRead(path, errno);
  OpenFile file(opened);
  FileStatus status;
  if (statusOf(file.get(), status) != 0) refuseRead(path, errno);
  if (S_ISDIR(status.st_mode)) refuse(path, "is a folder");
  if (!S_ISREG(status.st_mode)) refuse(path, "is not a regular file");
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > limit.bytes) refuseSize(path, size, limit);
  // Reading stops one byte past the limit, which shows a file that grew.
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(size) + 1);
  std::array<std::uint8_t, 1 << 16> chunk;
  while (bytes.size() <= limit.bytes) {
    const auto wanted = std::min<std::uint64_t>(chunk.size(), limit.bytes + 1 - bytes.size());
    const long count = readSome(file.get(), chunk.data(), static_cast<std::size_t>(wanted));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) refuseRead(path, errno);
    if (count == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  }
  if (bytes.size() > limit.bytes) refuseSize(path, bytes.size(), limit);
  return {path, std::move(bytes)};
}

namespace {

// Writes `bytes` to a new file beside `path` and gives it that name: 0, or
// the system's error number where a step failed. Either way the new file
// has gone when this returns, unless it has become `path`.
int writeThrough(const Path& path, const Bytes& bytes, bool replace) {
  TemporaryFile temporary(path);
  for (std::size_t written = 0; written < bytes.size();) {
    const long count = writeSome(temporary.file(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count == 0 ? ENOSPC : errno;
    written += static_cast<std::size_t>(count);
  }
  if (flushToDisk(temporary.file()) != 0 || !temporary.close()) return errno;
  const Placed placed = renameOnto(temporary.path(), path, replace);
  if (placed == Placed::Not) return errno;
  // A moved file has no other name; a linked one's own goes with the guard.
  if (placed == Placed::Moved) temporary.renamed();
  return 0;
}

}  // namespace

// The refusal comes once the new file has gone: where a refusal ends the
// program as it is raised (a build without exceptions), no guard runs after.
void refuseIfExists(const Path& path, bool force) {
  if (!force && anythingAt(path)) refuse(path.string(), "exists; give --force to replace it");
}

void writeWhole(const Path& path, const Bytes& bytes, bool replace) {
  if (const int error = writeThrough(path, bytes, replace)) refuseWrite(path, error);
}

}  // namespace debundle
