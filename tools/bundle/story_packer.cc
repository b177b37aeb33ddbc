#include "bundle/story_packer.h"

#include "convert/story_converter.h"

namespace debundle {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

bool separatorAt(const Bytes& text, std::size_t i) {
  return text.size() - i >= kStorySeparator.size() &&
         std::equal(kStorySeparator.begin(), kStorySeparator.end(),
                    text.begin() + static_cast<std::ptrdiff_t>(i));
}

// The decoded records. Every CR that the story holds was written as CR LF,
// so a CR without its LF cannot come from a story. A backslash, CR, LF
// inside a record and a separator are the same bytes: cutting there gives
// the same STORY.DAT back.
std::vector<Bytes> splitRecords(const InputFile& dat) {
  std::vector<Bytes> records(1);
  const Bytes& text = dat.bytes;
  for (std::size_t i = 0; i < text.size();) {
    if (separatorAt(text, i)) {
      records.emplace_back();
      i += kStorySeparator.size();
    } else if (text[i] == kCr) {
      if (i + 1 == text.size() || text[i + 1] != kLf) {
        refuse(dat.name, "the CR at byte " + withThousands(static_cast<std::int64_t>(i)) +
                             " is not followed by LF, so no story unpacks to this file");
      }
      records.back().push_back(kCr);
      i += 2;
    } else {
      records.back().push_back(text[i++]);
    }
  }
  return records;
}

}  // namespace

Bytes packStory(const InputFile& dat) {
  const std::vector<Bytes> records = splitRecords(dat);
  if (records.size() > static_cast<std::size_t>(kStoryTableEntries)) {
    refuse(dat.name, "holds " + std::to_string(records.size()) +
                         " records; a story holds at most " + std::to_string(kStoryTableEntries));
  }
  Bytes archive(kStoryTableSize, 0);
  std::size_t start = 0;
  for (std::size_t k = 0; k < records.size(); ++k) {
    start = archive.size();
    if (start > static_cast<std::size_t>(kLastRecordStart)) {
      refuse(dat.name, "does not fit the story's 16-bit offsets: record " + std::to_string(k) +
                           " would start at byte " +
                           withThousands(static_cast<std::int64_t>(start)) + ", past " +
                           withThousands(kLastRecordStart));
    }
    encodeInt16(&archive[kStoryEntrySize * k], static_cast<std::int16_t>(start));
    appendStoredRecord(archive, records[k]);
  }
  if (archive.size() - start > static_cast<std::size_t>(kMaxFinalRecordSize)) {
    refuse(dat.name, "does not fit the story format: its last record takes " +
                         withThousands(static_cast<std::int64_t>(archive.size() - start)) +
                         " bytes, past " + withThousands(kMaxFinalRecordSize));
  }
  return archive;
}

}  // namespace debundle
