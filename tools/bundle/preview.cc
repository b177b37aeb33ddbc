#include "bundle/preview.h"

#include <algorithm>

#include "base/ascii.h"
#include "bundle/archive_listing.h"
#include "bundle/unpacking.h"
#include "convert/block_decoder.h"
#include "convert/wall_board_converter.h"

namespace debundle {
namespace {

constexpr int kSide = 64;
constexpr std::size_t kImage = BlockDecoder::kImageSize;
constexpr std::size_t kPaletteSize = 3 * 256;
constexpr int kSixBitTop = 63;

Bytes datImages(const InputFile& file) {
  const bool walls = upperCase(baseName(file.name)) == "WALLS.DAT";
  const std::size_t header = walls ? static_cast<std::size_t>(kWalls.outputHeader) : 0;
  if (file.bytes.size() <= header || (file.bytes.size() - header) % kImage != 0) {
    refuse(file.name, "its " + withThousands(static_cast<std::int64_t>(file.bytes.size())) +
                          " bytes are not " + (walls ? "a 1,024-byte header and " : "") +
                          "whole 4,096-byte images");
  }
  return Bytes(file.bytes.begin() + static_cast<std::ptrdiff_t>(header), file.bytes.end());
}

}  // namespace

Images imagesOf(const InputFile& file) {
  const auto kind = kindOfFile(file.name);
  if (!kind) return {datImages(file), std::nullopt};
  if (*kind != ArchiveKind::Walls && *kind != ArchiveKind::Boards) {
    refuse(file.name, "holds no images; preview takes walls and boards");
  }
  const WallBoardVariant& variant = *kind == ArchiveKind::Walls ? kWalls : kBoards;
  Images images;
  unpackInMemory(*kind, file.bytes, [&](const Unpacking& unpacking) {
    const WrittenFile* dat = unpacking.files.empty() ? nullptr : &unpacking.files.front();
    if (dat == nullptr ||
        dat->bytes.size() < static_cast<std::size_t>(variant.outputHeader) + kImage) {
      refuse(file.name, "debundle stops before the first image: " + unpacking.failure.value_or(""));
    }
    // debundle writes whole images only, so what it wrote is one .DAT file.
    images = {datImages({dat->name, dat->bytes}), unpacking.failure};
    return 0;
  });
  return images;
}

Bytes readPalette(const InputFile& file) {
  if (file.bytes.size() != kPaletteSize) {
    refuse(file.name, "is " + withThousands(static_cast<std::int64_t>(file.bytes.size())) +
                          " bytes long; a palette is 768 bytes of RGB");
  }
  Bytes palette = file.bytes;
  if (std::all_of(palette.begin(), palette.end(), [](std::uint8_t v) { return v <= kSixBitTop; })) {
    for (auto& v : palette) v = static_cast<std::uint8_t>((v * 255 + kSixBitTop / 2) / kSixBitTop);
  }
  return palette;
}

Sheet drawSheet(const InputFile& source, const Bytes& images, const SheetOptions& options) {
  const int count = static_cast<int>(images.size() / kImage);
  const int first = options.first.value_or(0);
  const int last = options.last.value_or(count - 1);
  if (first < 0 || last >= count || first > last) {
    refuse(source.name, "holds images 0 to " + std::to_string(count - 1) + "; there is no " +
                            std::to_string(first) + "-" + std::to_string(last));
  }
  const int drawn = last - first + 1;
  const int columns = std::min(options.columns, drawn);
  const int rows = (drawn + columns - 1) / columns;
  const int cell = kSide * options.scale;
  const int gap = options.scale;  // one image pixel, black
  Sheet sheet{columns * cell + (columns - 1) * gap, rows * cell + (rows - 1) * gap, {}};
  sheet.rgb.assign(
      static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 3, 0);
  for (int i = 0; i < drawn; ++i) {
    const std::uint8_t* image = &images[static_cast<std::size_t>(first + i) * kImage];
    const int left = (i % columns) * (cell + gap);
    const int top = (i / columns) * (cell + gap);
    for (int y = 0; y < cell; ++y) {
      for (int x = 0; x < cell; ++x) {
        const std::uint8_t value = image[(y / options.scale) * kSide + x / options.scale];
        std::uint8_t* pixel =
            &sheet.rgb[(static_cast<std::size_t>(top + y) * static_cast<std::size_t>(sheet.width) +
                        static_cast<std::size_t>(left + x)) *
                       3];
        for (int c = 0; c < 3; ++c) {
          pixel[c] =
              options.palette ? (*options.palette)[value * 3u + static_cast<unsigned>(c)] : value;
        }
      }
    }
  }
  return sheet;
}

}  // namespace debundle
