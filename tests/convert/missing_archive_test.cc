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
  for (const Choice& choice : kChoiceTable) {
    ConversionRun run;
    for (const char* output : outputs) run.host.addFile(output, textBytes("old"));
    EXPECT_EQ(run.run(choice.convert), "File not found") << choice.id;
    EXPECT_EQ(run.host.output, "") << choice.id;
    EXPECT_EQ(run.host.files.size(), std::size(outputs)) << choice.id;
    for (const char* output : outputs)
      EXPECT_EQ(run.host.bytesOf(output), textBytes("old")) << choice.id;
  }
}

}  // namespace
}  // namespace debundle
