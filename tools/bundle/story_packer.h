// STORY.DAT into STORY.BND: the text is cut into records at each backslash
// line, every CR LF goes back to the CR it was widened from, and each
// record is stored XOR-chained.
#pragma once

#include "bundle/packing.h"

namespace debundle {

Bytes packStory(const InputFile& dat);

}  // namespace debundle
