// Every conversion, started without its archive, stops with "File not found"
// before it creates or changes any file or shows any line.
#include <gtest/gtest.h>

#include "shell/choice_table.h"
#include "support/archive_bytes.h"

namespace debundle {
namespace {

using namespace debundle::testing;

TEST(EveryConversion, MissingArchiveChangesNothing) {
  const char* outputs[] = {"WALLS.DAT", "BOARDS.DAT", "STORY.DAT", "X.TUN", "BATDIE.WAV", "1.GIF"};
  for (const KnownArchive& archive : kArchives) {
    ConversionRun run;
    for (const char* output : outputs) run.host.addFile(output, textBytes("old"));
    EXPECT_EQ(run.run(archive.convert), "File not found") << archive.id;
    EXPECT_EQ(run.host.output, "") << archive.id;
    EXPECT_EQ(run.host.files.size(), std::size(outputs)) << archive.id;
    for (const char* output : outputs)
      EXPECT_EQ(run.host.bytesOf(output), textBytes("old")) << archive.id;
  }
}

}  // namespace
}  // namespace debundle
