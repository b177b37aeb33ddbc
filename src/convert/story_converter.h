// Conversion 3: STORY.BND, up to 128 XOR-chained text records, into the
// plain text STORY.DAT, with CR widened to CR LF and a backslash line
// between records.
#pragma once

#include "convert/conversion.h"
#include "convert/story_format.h"

namespace debundle {

void convertStory(Conversion& conversion);

}  // namespace debundle
