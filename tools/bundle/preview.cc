/*
 * Reads 64 x 64 images from a .DAT file, or from a walls or boards archive unpacked in memory, and
 * lays them out as one indexed picture. imagesOf chooses the route by the file's name, and both
 * routes end in datImages, which checks the size and splits the header from the images. drawSheet
 * takes the image bytes from there, has requireRange check the chosen entries, and writes palette
 * indices rather than colours. A refusal leaves the function at once, so the code after a check
 * relies on what it established.
 */
#include "bundle/preview.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "bundle/archive_listing.h"
#include "bundle/unpacking.h"
#include "convert/wall_board_converter.h"
#include "convert/wall_board_format.h"

namespace debundle {
namespace {

constexpr auto kImage = static_cast<std::size_t>(kImageSize);

// Digits 3 pixels wide and 5 high, each row's pixels the low 3 bits, the
// leftmost the highest.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits{{
    {0b111, 0b101, 0b101, 0b101, 0b111},  // 0
    {0b010, 0b110, 0b010, 0b010, 0b111},  // 1
    {0b111, 0b001, 0b111, 0b100, 0b111},  // 2
    {0b111, 0b001, 0b011, 0b001, 0b111},  // 3
    {0b101, 0b101, 0b111, 0b001, 0b001},  // 4
    {0b111, 0b100, 0b111, 0b001, 0b111},  // 5
    {0b111, 0b100, 0b111, 0b101, 0b111},  // 6
    {0b111, 0b001, 0b010, 0b010, 0b010},  // 7
    {0b111, 0b101, 0b111, 0b101, 0b111},  // 8
    {0b111, 0b101, 0b111, 0b001, 0b111},  // 9
}};
// The dimensions of kDigits. labelOf takes a row's leftmost pixel from bit kDigitWidth - 1, so the
// table and these two change together.
constexpr int kDigitWidth = 3;
constexpr int kDigitHeight = 5;

// None must keep the value 0: labelOf and drawSheet value-initialise their arrays and count on
// every pixel then being None.
enum class Label : std::uint8_t { None, Background, Digit };

// What a number's label covers of a 64 x 64 image: its digits, a pixel
// apart, on a background one pixel wider all round, in the top left corner.
std::array<Label, kImage> labelOf(int number) {
  std::array<Label, kImage> label{};
  const std::string digits = std::to_string(number);
  // One column of margin, then 3 columns and a spacer for each digit: 447 gives 1 + 3 * 4 = 13.
  // The number must not be negative, as a minus sign has no row in kDigits.
  const int width = 1 + static_cast<int>(digits.size()) * (kDigitWidth + 1);
  for (int y = 0; y < kDigitHeight + 2; ++y) {
    for (int x = 0; x < width; ++x)
      label[static_cast<std::size_t>(y * kImageSide + x)] = Label::Background;
  }
  // The digits go over the background laid above, so the two steps cannot change places.
  for (std::size_t d = 0; d < digits.size(); ++d) {
    const auto& rows = kDigits[static_cast<std::size_t>(digits[d] - '0')];
    for (int y = 0; y < kDigitHeight; ++y) {
      for (int x = 0; x < kDigitWidth; ++x) {
        // The shift brings pixel x down to bit 0. Row 0b110 of the digit 1 gives 1, 1, 0 for x =
        // 0, 1, 2.
        if ((rows[static_cast<std::size_t>(y)] >> (kDigitWidth - 1 - x) & 1) != 0) {
          const int left = 1 + static_cast<int>(d) * (kDigitWidth + 1);
          label[static_cast<std::size_t>((1 + y) * kImageSide + left + x)] = Label::Digit;
        }
      }
    }
  }
  return label;
}

// The weights add up to 1000, so the result runs from 0 to 255,000 and entries compare in whole
// numbers, with nothing lost to rounding.
int brightness(const Bytes& palette, std::size_t entry) {
  return 299 * palette[3 * entry] + 587 * palette[3 * entry + 1] + 114 * palette[3 * entry + 2];
}

// The palette's darkest entry, or with `lightest` its lightest; the first
// of equals.
std::uint8_t extremeEntry(const Bytes& palette, bool lightest) {
  std::size_t found = 0;
  for (std::size_t i = 1; i < kPaletteEntries; ++i) {
    const int difference = brightness(palette, i) - brightness(palette, found);
    if (lightest ? difference > 0 : difference < 0) found = i;
  }
  return static_cast<std::uint8_t>(found);
}

}  // namespace

Images datImages(const InputFile& file) {
  // The name alone decides. A copy of WALLS.DAT under another name counts as having no header, and
  // its extra 1,024 bytes then fail the size check.
  const bool walls = upperCase(baseName(file.name)) == "WALLS.DAT";
  const std::size_t header = walls ? static_cast<std::size_t>(kWalls.outputHeader) : 0;
  // The first test refuses a file without any image and also keeps the unsigned subtraction from
  // wrapping. WALLS.DAT with 448 images passes at 1,024 + 448 * 4,096 = 1,836,032 bytes.
  if (file.bytes.size() <= header || (file.bytes.size() - header) % kImage != 0) {
    refuse(file.name, "its " + withThousands(static_cast<std::int64_t>(file.bytes.size())) +
                          " bytes are not " + (walls ? "a 1,024-byte header and " : "") +
                          "whole 4,096-byte images");
  }
  const auto split = file.bytes.begin() + static_cast<std::ptrdiff_t>(header);
  return {Bytes(file.bytes.begin(), split), Bytes(split, file.bytes.end()), std::nullopt};
}

Images imagesOf(const InputFile& file) {
  const auto kind = kindOfFile(file.name);
  // A name that belongs to no known archive is read as a .DAT file, whatever its extension.
  if (!kind) return datImages(file);
  if (*kind != ArchiveKind::Walls && *kind != ArchiveKind::Boards) {
    refuse(file.name, "holds no images; preview takes walls and boards");
  }
  const WallBoardVariant& variant = *kind == ArchiveKind::Walls ? kWalls : kBoards;
  Images images;
  unpackInMemory(*kind, file.bytes, [&](const Unpacking& unpacking) {
    const WrittenFile* dat = unpacking.files.empty() ? nullptr : &unpacking.files.front();
    // Tested ahead of datImages, so that an archive that fails before its first image is refused
    // with the unpacking failure and not for an odd file size.
    if (dat == nullptr ||
        dat->bytes.size() < static_cast<std::size_t>(variant.outputHeader) + kImage) {
      refuse(file.name, "debundle stops before the first image: " + unpacking.failure.value_or(""));
    }
    // debundle writes whole images only, so what it wrote is one .DAT file.
    images = datImages({dat->name, dat->bytes});
    // Set after the assignment above, which replaces the whole of images and leaves stop empty.
    images.stop = unpacking.failure;
    return 0;
  });
  return images;
}

void requireRange(const std::string& file, int count, std::string_view what, EntryRange range) {
  // With a count of 0 no range passes, since last would have to be at least 0 and below 0.
  // drawSheet therefore has at least one image to draw once this returns.
  if (range.first >= 0 && range.first <= range.last && range.last < count) return;
  std::string reason = count == 0 ? "holds no " : "holds ";
  reason += what;
  if (count > 0) reason += " 0 to " + std::to_string(count - 1);
  reason += "; there is no " + std::to_string(range.first);
  if (range.first != range.last) (reason += '-') += std::to_string(range.last);
  refuse(file, reason);
}

IndexedImage drawSheet(const InputFile& source, const Bytes& images, const SheetOptions& options) {
  const int count = static_cast<int>(images.size() / kImage);
  const EntryRange range = options.only.value_or(EntryRange{0, count - 1});
  requireRange(source.name, count, "images", range);
  const int first = range.first;
  const int drawn = range.last - first + 1;
  // A sheet of fewer images than columns shrinks to fit them. options.columns and options.scale
  // must be at least 1, as both serve as divisors. 60 images in 16 columns take (60 + 15) / 16 = 4
  // rows, at scale 1 a sheet of 16 * 64 + 15 = 1,039 by 4 * 64 + 3 = 259 pixels.
  const int columns = std::min(options.columns, drawn);
  const int rows = (drawn + columns - 1) / columns;
  const int cell = kImageSide * options.scale;
  const int gap = options.scale;  // one image pixel
  const std::uint8_t darkest = extremeEntry(options.palette, false);
  const std::uint8_t lightest = extremeEntry(options.palette, true);
  IndexedImage sheet{
      columns * cell + (columns - 1) * gap, rows * cell + (rows - 1) * gap, options.palette, {}};
  const auto width = static_cast<std::size_t>(sheet.width);
  // The loop below writes only inside cells, so this fill is what colours the gaps and the unused
  // cells of the last row.
  sheet.pixels.assign(width * static_cast<std::size_t>(sheet.height), darkest);
  for (int i = 0; i < drawn; ++i) {
    const std::uint8_t* image = &images[static_cast<std::size_t>(first + i) * kImage];
    // The label shows the image's number in the file, not its place on the sheet.
    const std::array<Label, kImage> label =
        options.numbers ? labelOf(first + i) : std::array<Label, kImage>{};
    // At scale 1 with 16 columns, i = 17 falls in column 1 of row 1, so left and top are both 65.
    const int left = (i % columns) * (cell + gap);
    const int top = (i / columns) * (cell + gap);
    for (int y = 0; y < cell; ++y) {
      for (int x = 0; x < cell; ++x) {
        // Dividing by the scale repeats each image pixel: at scale 3, x = 0 to 2 all read column
        // 0. The label is looked up at the same place and so grows with the image.
        const auto at =
            static_cast<std::size_t>((y / options.scale) * kImageSide + x / options.scale);
        const Label over = label[at];
        sheet.pixels[static_cast<std::size_t>(top + y) * width +
                     static_cast<std::size_t>(left + x)] = over == Label::None    ? image[at]
                                                           : over == Label::Digit ? lightest
                                                                                  : darkest;
      }
    }
  }
  return sheet;
}

}  // namespace debundle
