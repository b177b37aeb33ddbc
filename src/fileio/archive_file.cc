/*
 * Keeps one optional host handle and a 0-based position that reads and writes share and advance by
 * the bytes moved. Transfers, seeks and length queries fail unless a file is open, and open fails
 * if one already is, so callers must close before reusing the object.
 */
#include "fileio/archive_file.h"

#include <algorithm>

#include "fileio/file_name.h"

namespace debundle {

FileHandle ArchiveFile::openFile(const Where& where) const {
  if (!file_) fail(FailureCode::BadFileNameOrNumber, where);
  return *file_;
}

void ArchiveFile::open(std::string_view name, FileAccess access, const Where& where) {
  if (file_) fail(FailureCode::FileAlreadyOpen, where);
  const HostPath path = parseFileName(name, where);
  // The handle is stored only once parsing and opening have succeeded, so a failure in either
  // leaves the object closed.
  file_ = host_.openFile(path, access, where);
  position_ = 0;
}

void ArchiveFile::read(ByteBuffer& buffer, const Where& where) {
  const FileHandle file = openFile(where);
  if (buffer.size() == 0) return;
  const auto bytes = buffer.bytes();
  const std::size_t got = host_.readAt(file, position_, bytes, where);
  // A 10-byte read that gets 4 bytes zeroes the other 6 and advances the position by 4 only.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), 0);
  position_ += static_cast<std::int64_t>(got);
}

void ArchiveFile::readAt(std::int64_t position, ByteBuffer& buffer, const Where& where) {
  if (position <= 0) fail(FailureCode::BadRecordNumber, where);
  // An empty read still requires an open file, but returns without moving the position.
  openFile(where);
  if (buffer.size() == 0) return;
  position_ = position - 1;
  read(buffer, where);
}

std::int16_t ArchiveFile::readInt16(const Where& where) {
  ByteBuffer field = zeros(2, where);
  read(field, where);
  return getInt16(field, where);
}

std::int32_t ArchiveFile::readInt32(const Where& where) {
  ByteBuffer field = zeros(4, where);
  read(field, where);
  return getInt32(field, where);
}

void ArchiveFile::write(const ByteBuffer& buffer, const Where& where) {
  const FileHandle file = openFile(where);
  if (buffer.size() == 0) return;
  const std::size_t written = host_.writeAt(file, position_, buffer.bytes(), where);
  if (written < static_cast<std::size_t>(buffer.size())) {
    // After a short write the object is already closed when the failure is raised.
    close();
    fail(FailureCode::DiskFull, where);
  }
  position_ += buffer.size();
}

void ArchiveFile::seek(std::int64_t position, const Where& where) {
  if (position <= 0) fail(FailureCode::BadRecordNumber, where);
  openFile(where);
  position_ = position - 1;
}

std::int64_t ArchiveFile::length(const Where& where) {
  return host_.fileSize(openFile(where), where);
}

void ArchiveFile::close() {
  if (!file_) return;
  host_.closeFile(*file_);
  file_.reset();
}

}  // namespace debundle
