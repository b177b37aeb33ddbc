// The story archive and the text it unpacks to, shared by the converter
// that reads it and everything that writes it.
//
// STORY.BND, little-endian:
//   0    128 Int16  the offset table: entry k is the 0-based offset of record k
//   any  the records, each stored XOR-chained: a stored byte is the plain
//        byte XOR the stored byte before it (0 before the first)
// Record k is final when entry k + 1 is 0 (entry 128 counts as 0); entries
// after that zero are never looked at, and entry 0 is never tested. A record
// runs to the next entry, the final one to the archive's end, and its last
// stored byte is never decoded.
//
// STORY.DAT holds the records' plain bytes with each CR widened to CR LF and
// a backslash line between records.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/int_fields.h"
#include "fileio/byte_buffer.h"

namespace debundle {

inline constexpr std::string_view kStoryArchiveName = "STORY.BND";
inline constexpr std::string_view kStoryOutputName = "STORY.DAT";
inline constexpr int kStoryTableEntries = 128;
inline constexpr int kStoryEntrySize = 2;
inline constexpr int kStoryTableSize = kStoryEntrySize * kStoryTableEntries;
// Written between records in STORY.DAT: a backslash line.
inline constexpr std::string_view kStorySeparator = "\\\r\n";
// A record is read at its entry + 1 as a 16-bit position, which must stay
// positive; the final record's stored length must fit a buffer.
inline constexpr int kLastRecordStart = 32766;
inline constexpr int kMaxFinalRecordSize = ByteBuffer::kMaxSize;

// Appends a record as it is stored: each plain byte XOR the stored byte
// before it, then `last`, the stored byte that ends every record and is
// never decoded.
inline void appendStoredRecord(Bytes& archive, std::span<const std::uint8_t> plain,
                               std::uint8_t last = 0) {
  std::uint8_t previous = 0;
  for (const std::uint8_t byte : plain) archive.push_back(previous ^= byte);
  archive.push_back(last);
}

// The offset table holding `entries` and zeros after them.
inline Bytes storyTable(std::span<const std::int16_t> entries) {
  Bytes table(kStoryTableSize, 0);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    encodeInt16(&table.at(k * kStoryEntrySize), entries[k]);
  }
  return table;
}

}  // namespace debundle
