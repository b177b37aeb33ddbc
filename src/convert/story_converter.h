// Conversion 3: STORY.BND, up to 128 XOR-chained text records, into the
// plain text STORY.DAT, with CR widened to CR LF and a backslash line
// between records.
#pragma once

#include <string_view>

#include "convert/conversion.h"

namespace debundle {

inline constexpr int kStoryTableEntries = 128;
// Written between records in STORY.DAT: a backslash line.
inline constexpr std::string_view kStorySeparator = "\\\r\n";

void convertStory(Conversion& conversion);

}  // namespace debundle
