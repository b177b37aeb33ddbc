// ArchiveFile: a file handle that moves bytes between a file and ByteBuffers
// at a position it keeps (1-based in the interface, 0-based inside). Every
// transfer is one positioned call of the whole buffer; nothing is cached.
// Positions and sizes are 64-bit, whatever the formats can address.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/failure.h"
#include "fileio/byte_buffer.h"
#include "platform/host.h"

namespace debundle {

class ArchiveFile {
 public:
  explicit ArchiveFile(Host& host) : host_(host) {}
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ~ArchiveFile() { close(); }

  void open(std::string_view name, FileAccess access, const Where& where = Where::current());
  // Fills the whole buffer; bytes past the end of the file come back as 0.
  void read(ByteBuffer& buffer, const Where& where = Where::current());
  void readAt(std::int64_t position, ByteBuffer& buffer, const Where& where = Where::current());
  std::int16_t readInt16(const Where& where = Where::current());
  std::int32_t readInt32(const Where& where = Where::current());
  void write(const ByteBuffer& buffer, const Where& where = Where::current());
  void seek(std::int64_t position, const Where& where = Where::current());
  std::int64_t length(const Where& where = Where::current());
  // Does nothing on a handle that is not open.
  void close();

  bool isOpen() const { return file_.has_value(); }

 private:
  FileHandle openFile(const Where& where) const;

  Host& host_;
  std::optional<FileHandle> file_;
  std::int64_t position_ = 0;  // 0-based offset of the next transfer
};

}  // namespace debundle
