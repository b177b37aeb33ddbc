#include "bundle/story_line_ends.h"

#include <algorithm>
#include <optional>
#include <string>

namespace debundle {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

enum class LineEnd { CrLf, Lf };

std::string_view spelled(LineEnd end) {
  return end == LineEnd::CrLf ? "CR LF" : "LF alone";
}

// The one kind of line end that the text uses, or nothing when it has no
// line end; refuses a text that uses both.
std::optional<LineEnd> lineEndsOf(const InputFile& dat) {
  const Bytes& text = dat.bytes;
  std::optional<LineEnd> first;
  std::size_t firstLine = 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kLf) continue;
    const LineEnd end = i > 0 && text[i - 1] == kCr ? LineEnd::CrLf : LineEnd::Lf;
    if (!first) {
      first = end;
      firstLine = line;
    } else if (end != *first) {
      refuse(dat.name, "line " + std::to_string(line) + " ends in " + std::string(spelled(end)) +
                           ", line " + std::to_string(firstLine) + " in " +
                           std::string(spelled(*first)) +
                           "; give all lines one line end (or --keep-lf to keep each LF "
                           "alone as a byte of the story)");
    }
    ++line;
  }
  return first;
}

}  // namespace

InputFile storyToPack(InputFile dat, bool keepLoneLf, std::ostream& notes) {
  // A CR in a story of LF line ends is one without its LF: the packer
  // refuses it where it stands.
  const bool hasCr = std::find(dat.bytes.begin(), dat.bytes.end(), kCr) != dat.bytes.end();
  if (keepLoneLf || lineEndsOf(dat) != LineEnd::Lf || hasCr) return dat;
  Bytes widened;
  widened.reserve(dat.bytes.size() * 2);
  for (const std::uint8_t byte : dat.bytes) {
    if (byte == kLf) widened.push_back(kCr);
    widened.push_back(byte);
  }
  notes << "bundle: " << dat.name << ": its lines end in LF alone; packed as if each were CR LF\n";
  return {std::move(dat.name), std::move(widened)};
}

}  // namespace debundle
