/*
 * Runs debundle's own shell on a folder in memory and turns what happened into files, a failure
 * line and warnings. The folder serves as both host and observer: its overrides pass opens and
 * reads on to `MemoryHost`, and they and the block reports leave tallies behind. The files and
 * warnings are drawn from those tallies in the callback that receives the exit status, since
 * before the run ends they are incomplete.
 */
#include "bundle/unpacking.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "bundle/gif_codec.h"
#include "convert/archive_registry.h"
#include "convert/block_decoder.h"
#include "convert/conversion.h"
#include "platform/memory_host.h"
#include "shell/program.h"

namespace debundle {
namespace {

// "1 byte", "4,096 bytes".
std::string byteCount(std::int64_t count) {
  return withThousands(count) + (count == 1 ? " byte" : " bytes");
}

// A folder in memory holding the archive alone, which notes what debundle
// does in it without a word.
class WatchedFolder final : public MemoryHost, public ConversionObserver {
 public:
  WatchedFolder(const std::string& archiveName, const Bytes& archive)
      : archiveSize_(static_cast<std::int64_t>(archive.size())) {
    addFile(archiveName, archive);
  }

  FileHandle openFile(const HostPath& path, FileAccess access, const Where& where) override {
    const FileHandle file = MemoryHost::openFile(path, access, where);
    if (access == FileAccess::ReadExisting) {
      archive_ = file;
    } else {
      const std::string& name = path.components.back();
      // A name enters the order at its first writing only, so a file made twice is listed once
      // while its count reaches 2.
      if (++writings_[name] == 1) order_.push_back(name);
    }
    return file;
  }

  std::size_t readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                     const Where& where) override {
    const std::size_t got = MemoryHost::readAt(file, offset, bytes, where);
    if (file == archive_) {
      // The maximum keeps a later read nearer the start from lowering the mark.
      end_ = std::max(end_, offset + static_cast<std::int64_t>(got));
      // With 1,000 bytes left, a read of 4,096 adds 3,096 here. The sum runs over all reads, so
      // the same missing bytes count again when asked for again.
      pastEnd_ += static_cast<std::int64_t>(bytes.size() - got);
    }
    return got;
  }

  void blockDecoded(int block, std::int32_t count) override {
    if (count != BlockDecoder::kImageSize) oddBlocks_.emplace_back(block, count);
  }

  std::vector<WrittenFile> written() const {
    std::vector<WrittenFile> written;
    // The bytes are fetched now, not at each writing, so a file written twice shows its last
    // content.
    for (const std::string& name : order_) written.push_back({name, bytesOf(name)});
    return written;
  }

  std::vector<std::string> warnings(bool finished) const {
    std::vector<std::string> warnings;
    if (pastEnd_ > 0) {
      warnings.push_back("reads " + byteCount(pastEnd_) + " past the archive's end (it holds " +
                         withThousands(archiveSize_) + "); they unpack as zeros");
    }
    for (const std::string& name : order_) {
      const int times = writings_.at(name);
      if (times > 1) {
        warnings.push_back("writes " + name + " " + std::to_string(times) +
                           " times (names that differ only in case are one file); the last "
                           "writing replaces the others");
      }
    }
    if (!oddBlocks_.empty()) {
      const auto [block, count] = oddBlocks_.front();
      const std::int32_t image = BlockDecoder::kImageSize;
      // Only the first odd block is told in full: 3,000 bytes leave the rest of the image stale,
      // 4,100 lose the last 4.
      warnings.push_back("block " + std::to_string(block) + " decodes to " + byteCount(count) +
                         ", not 4,096; " +
                         (count < image ? "the rest of its image is left from the block before"
                                        : "the last " + byteCount(count - image) + " are dropped"));
    }
    if (oddBlocks_.size() > 1) {
      warnings.push_back(std::to_string(oddBlocks_.size() - 1) +
                         " more blocks decode to other than 4,096 bytes");
    }
    // Where debundle stops early, what it would have read after is moot.
    if (finished && end_ < archiveSize_) {
      // `end_` is one past the furthest byte read, so it is also the first unread one: 10,000
      // bytes read up to 9,000 give "the last 1,000 bytes (from byte 9,000)".
      warnings.push_back("the last " + byteCount(archiveSize_ - end_) + " (from byte " +
                         withThousands(end_) + ") belong to no entry; they are not unpacked");
    }
    return warnings;
  }

 private:
  std::int64_t archiveSize_;
  std::optional<FileHandle> archive_;
  std::int64_t end_ = 0;      // of the furthest byte read from the archive
  std::int64_t pastEnd_ = 0;  // bytes asked for past the archive's end
  std::vector<std::string> order_;
  std::map<std::string, int> writings_;
  std::vector<std::pair<int, std::int32_t>> oddBlocks_;
};

// The last line of what debundle printed: "Done." or the failure report.
std::string lastLine(const std::string& console) {
  // The closing line break goes first, or the search below would find it and return an empty line:
  // "A\r\nDone.\r\n" must give "Done.".
  const std::string_view text(console.data(), console.size() - (console.ends_with("\r\n") ? 2 : 0));
  const std::size_t start = text.rfind("\r\n");
  return std::string(start == std::string_view::npos ? text : text.substr(start + 2));
}

// A picture debundle writes that giflib cannot read: an image viewer would
// not show it either.
void warnOfPictures(Unpacking& unpacking) {
  for (const WrittenFile& file : unpacking.files) {
    const GifReading reading = readGif(file.bytes);
    if (!reading.image) {
      unpacking.warnings.push_back(file.name + " does not decode as a GIF: " + reading.fault);
    }
  }
}

}  // namespace

int unpackInMemory(ArchiveKind kind, const Bytes& archive,
                   const std::function<int(const Unpacking&)>& report) {
  const KnownArchive& known = knownArchive(kind);
  WatchedFolder folder(std::string(known.archiveName), archive);
  return runDebundle(folder, upperCase(known.word), &folder, [&](int status) {
    // Files made before a failure are kept too; only status 0 counts as finished and lets unread
    // bytes be reported.
    Unpacking unpacking{folder.written(), std::nullopt, folder.warnings(status == 0)};
    if (status != 0) unpacking.failure = lastLine(folder.output);
    if (kind == ArchiveKind::Tanvo) warnOfPictures(unpacking);
    return report(unpacking);
  });
}

}  // namespace debundle
