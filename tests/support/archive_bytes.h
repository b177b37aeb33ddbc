// Building archive bytes in tests: little-endian fields appended to a
// byte vector, and a conversion wired to a fake host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/lzw_encoder.h"
#include "convert/conversion.h"
#include "fileio/int_fields.h"
#include "support/fake_host.h"

namespace debundle::testing {

using Bytes = std::vector<std::uint8_t>;

inline void appendInt16(Bytes& bytes, std::int16_t value) {
  bytes.resize(bytes.size() + 2);
  encodeInt16(&bytes[bytes.size() - 2], value);
}

inline void appendInt32(Bytes& bytes, std::int32_t value) {
  bytes.resize(bytes.size() + 4);
  encodeInt32(&bytes[bytes.size() - 4], value);
}

inline void appendText(Bytes& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// A wall or board archive: the header (walls only), the length table, then
// each block's W and code stream.
inline Bytes wallBoardArchive(const Bytes& header, const std::vector<EncodedBlock>& blocks) {
  Bytes archive = header;
  for (const EncodedBlock& block : blocks) {
    appendInt16(archive, static_cast<std::int16_t>(block.stream.size()));
  }
  for (const EncodedBlock& block : blocks) {
    appendInt16(archive, block.lastEntry);
    archive.insert(archive.end(), block.stream.begin(), block.stream.end());
  }
  return archive;
}

// One converter run on a fake host, in process.
class ConversionRun {
 public:
  FakeHost host;

  // The failure message, or nothing when the converter returned.
  std::optional<std::string> run(void (*convert)(Conversion&)) {
    Console console(host);
    ArchiveFile archive(host);
    ArchiveFile output(host);
    const PowerTable powers = buildPowerTable();
    Conversion conversion{console, archive, output, powers};
    try {
      convert(conversion);
      return std::nullopt;
    } catch (const Failure& failure) {
      return std::string(failureMessage(failure.code()));
    }
  }
};

}  // namespace debundle::testing
