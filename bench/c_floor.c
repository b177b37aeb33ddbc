/* The input and output of a walls conversion in plain C, with nothing else:
 * the same reads of WALLS.BND in the same pieces, the same 4096-byte writes
 * of WALLS.DAT at the same places and the same two progress writes, made
 * straight to the system, in a program that starts with the C library
 * alone. Run in the folder that holds WALLS.BND; its time is the least
 * that any program doing this conversion can take. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kImages = 448, kHeader = 448, kDirectory = 1024, kImageSize = 4096 };

static unsigned char gBlock[0x10000];
static unsigned char gImage[kImageSize];

static int readAt(int file, void* bytes, size_t size, off_t offset) {
  return pread(file, bytes, size, offset) == (ssize_t)size;
}

static int writeAt(int file, const void* bytes, size_t size, off_t offset) {
  return pwrite(file, bytes, size, offset) == (ssize_t)size;
}

static int convert(int archive, int output) {
  unsigned char lengths[2 * kImages];
  off_t in = 0;
  if (!readAt(archive, gBlock, kHeader, in) || !writeAt(output, gBlock, kHeader, 0)) return 0;
  memset(gBlock, 0, kDirectory - kHeader);
  if (!writeAt(output, gBlock, kDirectory - kHeader, kHeader)) return 0;
  in += kHeader;
  if (!readAt(archive, lengths, sizeof lengths, in)) return 0;
  in += (off_t)sizeof lengths;
  for (int j = 0; j < kImages; ++j) {
    const size_t length = (size_t)(lengths[2 * j] | lengths[2 * j + 1] << 8);
    if (!readAt(archive, gBlock, 2, in) || !readAt(archive, gBlock, length, in + 2)) return 0;
    in += 2 + (off_t)length;
    if (!writeAt(output, gImage, kImageSize, kDirectory + (off_t)j * kImageSize)) return 0;
  }
  return 1;
}

int main(void) {
  static const char kStart[] = "Generating WALLS.DAT...";
  static const char kDone[] = "Done.\r\n";
  const int archive = open("WALLS.BND", O_RDONLY | O_CLOEXEC);
  /* debundle replaces an output by removing it and creating a new file. */
  unlink("WALLS.DAT");
  const int output = open("WALLS.DAT", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (archive < 0 || output < 0 || write(1, kStart, sizeof kStart - 1) < 0 ||
      !convert(archive, output) || close(output) != 0 || write(1, kDone, sizeof kDone - 1) < 0) {
    perror("c_floor");
    return 1;
  }
  close(archive);
  return 0;
}
