// The block decoder beside two well-known LZW decoders on the same pixels:
// libtiff's (TIFFReadEncodedStrip on an in-memory TIFF of one LZW strip)
// and giflib's (DGifSlurp of an in-memory GIF). Each shape has 64 different
// tiles, decoded in turn so that no decoder can learn one block; each
// decoder's time is the median of several rounds. Prints decoded megabytes
// per second and how many times faster our decoder is than each peer.
// Usage: peer_bench [rounds, default 15]
#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/block_decoder.h"
#include "tiles.h"

namespace debundle {
namespace {

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "peer_bench: %s\n", what);
  std::exit(1);
}

// An in-memory file for libtiff's client procedures and giflib's callbacks.
struct MemoryFile {
  Bytes bytes;
  // Shared by reading and writing. gifWrite appends without moving it, so a MemoryFile built from
  // finished bytes starts reading at 0.
  std::size_t at = 0;
};

tmsize_t tiffRead(thandle_t handle, void* to, tmsize_t size) {
  auto& file = *static_cast<MemoryFile*>(handle);
  // Cuts a request to the bytes left: with 10 bytes held and `at` at 8, a request for 4 copies 2.
  // The short count tells the caller that the data has ended.
  const std::size_t count = std::min(static_cast<std::size_t>(size), file.bytes.size() - file.at);
  std::memcpy(to, file.bytes.data() + file.at, count);
  file.at += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t tiffWrite(thandle_t handle, void* from, tmsize_t size) {
  auto& file = *static_cast<MemoryFile*>(handle);
  const auto count = static_cast<std::size_t>(size);
  // Grows the file only when the write ends past it, since libtiff also seeks back to fill in
  // offsets it wrote earlier. With 108 bytes held, 4 bytes written at 4 replace bytes 4 to 7 and
  // leave the size alone.
  if (file.bytes.size() < file.at + count) file.bytes.resize(file.at + count);
  std::memcpy(file.bytes.data() + file.at, from, count);
  file.at += count;
  return size;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto& file = *static_cast<MemoryFile*>(handle);
  const std::size_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? file.at
                                                : file.bytes.size();
  // The offset is unsigned, so a negative step arrives wrapped round and the unsigned sum wraps
  // back to the right place.
  file.at = base + static_cast<std::size_t>(offset);
  return file.at;
}

// The bytes belong to the MemoryFile, which outlives the TIFF handle, so there is nothing to
// release.
int tiffClose(thandle_t) {
  return 0;
}

toff_t tiffSize(thandle_t handle) {
  return static_cast<MemoryFile*>(handle)->bytes.size();
}

// Reading maps the file, so libtiff decodes straight from memory.
int tiffMap(thandle_t handle, void** base, toff_t* size) {
  auto& file = *static_cast<MemoryFile*>(handle);
  *base = file.bytes.data();
  *size = file.bytes.size();
  return 1;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

// The handle keeps the address of `file`, so the MemoryFile must neither move nor be destroyed
// before TIFFClose.
TIFF* openTiff(MemoryFile& file, const char* mode) {
  TIFF* tiff = TIFFClientOpen("tile", mode, &file, tiffRead, tiffWrite, tiffSeek, tiffClose,
                              tiffSize, tiffMap, tiffUnmap);
  if (tiff == nullptr) die("TIFFClientOpen failed");
  return tiff;
}

// One row of 8-bit grey pixels in one LZW strip.
Bytes tiffOf(const Bytes& pixels) {
  MemoryFile file;
  TIFF* tiff = openTiff(file, "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(pixels.size()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1u);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // libtiff takes a buffer it may modify, so it gets a copy and the caller's pixels stay as they
  // are for the later comparison.
  Bytes row = pixels;
  if (TIFFWriteEncodedStrip(tiff, 0, row.data(), static_cast<tmsize_t>(row.size())) < 0) {
    die("TIFFWriteEncodedStrip failed");
  }
  // Closing writes out the TIFF directory, so the bytes are a complete file only after this call.
  TIFFClose(tiff);
  return file.bytes;
}

int gifWrite(GifFileType* gif, const GifByteType* from, int size) {
  auto& file = *static_cast<MemoryFile*>(gif->UserData);
  file.bytes.insert(file.bytes.end(), from, from + size);
  return size;
}

int gifRead(GifFileType* gif, GifByteType* to, int size) {
  auto& file = *static_cast<MemoryFile*>(gif->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(size), file.bytes.size() - file.at);
  std::memcpy(to, file.bytes.data() + file.at, count);
  file.at += count;
  return static_cast<int>(count);
}

// One row of pixels with a 256-colour palette.
Bytes gifOf(const Bytes& pixels) {
  MemoryFile file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, gifWrite, &error);
  if (gif == nullptr) die("EGifOpen failed");
  ColorMapObject* palette = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<GifByteType>(i);
    // Entry i is grey level i. The check in peersFor compares palette indices, so the colours have
    // no effect on it.
    palette->Colors[i] = {level, level, level};
  }
  const int width = static_cast<int>(pixels.size());
  if (EGifPutScreenDesc(gif, width, 1, 8, 0, palette) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, width, 1, false, nullptr) == GIF_ERROR) {
    die("EGifPut*Desc failed");
  }
  // EGifPutLine may mask the pixels in place, hence the copy.
  Bytes row = pixels;
  if (EGifPutLine(gif, row.data(), width) == GIF_ERROR) die("EGifPutLine failed");
  // Closing flushes the last codes and writes the trailer, so it has to come before the bytes are
  // returned.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) die("EGifCloseFile failed");
  GifFreeMapObject(palette);
  return file.bytes;
}

// Decodes every tile of a shape once and returns the bytes it made.
using Round = std::function<std::size_t()>;

// Median seconds of one pass over the tiles, each round repeated until it
// takes at least a few milliseconds.
double medianSeconds(const Round& round, int rounds) {
  // Doubles the passes until one batch takes more than 20 ms, which keeps clock resolution out of
  // the result. At 3 ms a pass the batches take 3, 6, 12 and 24 ms, so every round then makes 8
  // passes. These trial batches are not counted.
  int passes = 1;
  for (;;) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) round();
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(20)) break;
    passes *= 2;
  }
  std::vector<double> seconds;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) round();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes);
  }
  // Only the middle element needs its sorted place: of 15 rounds, index 7, the eighth smallest. An
  // even number gives the upper of the two middle values. `rounds` must be at least 1, which main
  // sees to.
  std::nth_element(seconds.begin(), seconds.begin() + rounds / 2, seconds.end());
  return seconds[static_cast<std::size_t>(rounds / 2)];
}

struct Peers {
  Round ours, libtiff, giflib;
};

// Prepares and checks all the inputs before anything is timed. The three rounds share one State
// through a shared_ptr, so it lives as long as the last of them; `ours` also refers to `shape`,
// which must outlive the returned Peers.
Peers peersFor(const Shape& shape, const PowerTable& powers) {
  struct State {
    std::vector<std::vector<ByteBuffer>> streams;
    std::vector<MemoryFile> tiffs, gifs;
    std::vector<TIFF*> opened;
    BlockDecoder decoder;
    Bytes strip;
    explicit State(const PowerTable& powers) : decoder(powers) {}
    // A copy would hold the same TIFF handles and close them a second time.
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
      // The destructor's body runs before the members are destroyed, so the MemoryFiles behind the
      // handles still exist here.
      for (TIFF* tiff : opened) TIFFClose(tiff);
    }
  };
  auto state = std::make_shared<State>(powers);
  // Called once: the check below and every timed pass carry on from the state that the earlier
  // blocks left in the decoder.
  state->decoder.startConversion();
  for (const Tile& tile : shape.tiles) {
    std::vector<ByteBuffer> streams;
    for (const EncodedBlock& block : tile.blocks)
      streams.push_back(ByteBuffer::ofBytes(block.stream));
    state->streams.push_back(std::move(streams));
    state->tiffs.push_back({tiffOf(tile.pixels)});
    state->gifs.push_back({gifOf(tile.pixels)});
  }
  // Opened in a loop of their own once `tiffs` is full, because a growing vector would move the
  // MemoryFiles whose addresses libtiff holds.
  for (MemoryFile& file : state->tiffs) state->opened.push_back(openTiff(file, "rm"));
  // Room for the longest strip, as a tile has at most 4,096 pixels.
  state->strip.resize(4096);
  // Each decoder's output is checked once against the pixels, ours in the
  // order the timed rounds take the tiles.
  for (std::size_t t = 0; t < shape.tiles.size(); ++t) {
    const Bytes& pixels = shape.tiles[t].pixels;
    const std::vector<EncodedBlock>& blocks = shape.tiles[t].blocks;
    const ByteBuffer* image = nullptr;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      // Each block is decoded, but only the last one's image is compared; the one before it just
      // prepares the decoder.
      image = &state->decoder.decodeBlock(blocks[b].lastEntry, state->streams[t][b]);
    }
    // Compares as many bytes as the tile has pixels and ignores the rest of the image, since a
    // block may encode less than a whole one. A null image means the tile had no blocks.
    if (image == nullptr || !std::equal(pixels.begin(), pixels.end(), image->bytes().begin())) {
      die("the block decoder decodes a tile to other pixels");
    }
    // A size of -1 asks for the whole strip. A failure returns -1, which the comparison of sizes
    // below also catches.
    const tmsize_t made = TIFFReadEncodedStrip(state->opened[t], 0, state->strip.data(), -1);
    if (made != static_cast<tmsize_t>(pixels.size()) ||
        !std::equal(pixels.begin(), pixels.end(), state->strip.begin())) {
      die("libtiff decodes a tile to other pixels");
    }
    MemoryFile& file = state->gifs[t];
    int error = 0;
    GifFileType* gif = DGifOpen(&file, gifRead, &error);
    if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR ||
        !std::equal(pixels.begin(), pixels.end(), gif->SavedImages[0].RasterBits)) {
      die("giflib decodes a tile to other pixels");
    }
    DGifCloseFile(gif, &error);
    file.at = 0;
  }
  Peers peers;
  peers.ours = [state, &shape] {
    std::size_t bytes = 0;
    for (std::size_t t = 0; t < shape.tiles.size(); ++t) {
      const std::vector<EncodedBlock>& blocks = shape.tiles[t].blocks;
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        const ByteBuffer& image =
            state->decoder.decodeBlock(blocks[b].lastEntry, state->streams[t][b]);
        // Counts what each block encodes, at most one image. A tile of two blocks counts both, as
        // both are decoded.
        bytes += std::min<std::size_t>(blocks[b].consumed, static_cast<std::size_t>(image.size()));
      }
    }
    return bytes;
  };
  peers.libtiff = [state] {
    std::size_t bytes = 0;
    for (TIFF* tiff : state->opened) {
      // The TIFF stays open between passes, so the time covers reading and decoding the strip but
      // not parsing the directory.
      const tmsize_t made = TIFFReadEncodedStrip(tiff, 0, state->strip.data(), -1);
      if (made < 0) die("TIFFReadEncodedStrip failed");
      bytes += static_cast<std::size_t>(made);
    }
    return bytes;
  };
  peers.giflib = [state] {
    std::size_t bytes = 0;
    for (MemoryFile& file : state->gifs) {
      // giflib has no handle to reuse, so each pass rewinds and opens the GIF again; its time
      // includes the header and the allocation of the image.
      file.at = 0;
      int error = 0;
      GifFileType* gif = DGifOpen(&file, gifRead, &error);
      if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR) die("DGifSlurp failed");
      bytes += static_cast<std::size_t>(gif->SavedImages[0].ImageDesc.Width);
      DGifCloseFile(gif, &error);
    }
    return bytes;
  };
  return peers;
}

}  // namespace
}  // namespace debundle

int main(int argc, char** argv) {
  using namespace debundle;
  // atoi returns 0 for text that is no number, which becomes one round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  TIFFSetWarningHandler(nullptr);
  const PowerTable powers = buildPowerTable();
  std::printf("%-16s %12s %12s %9s %12s %9s\n", "shape (MB/s)", "ours", "libtiff", "ours/tiff",
              "giflib", "ours/gif");
  for (const Shape& shape : benchShapes()) {
    const Peers peers = peersFor(shape, powers);
    double speed[3];
    const Round* round[3] = {&peers.ours, &peers.libtiff, &peers.giflib};
    for (int p = 0; p < 3; ++p) {
      // One untimed pass gives the byte count, which is divided by the median time of a pass: 64
      // tiles of 4,096 pixels are 262,144 bytes, so 1 ms a pass is about 262 MB/s.
      const double bytes = static_cast<double>((*round[p])());
      speed[p] = bytes / medianSeconds(*round[p], rounds) / 1e6;
    }
    std::printf("%-16s %12.0f %12.0f %9.2f %12.0f %9.2f\n", shape.name.c_str(), speed[0], speed[1],
                speed[0] / speed[1], speed[2], speed[0] / speed[2]);
  }
  return 0;
}
