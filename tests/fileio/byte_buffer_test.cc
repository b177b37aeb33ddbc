/*
 * Drives the ByteBuffer functions at and just past their limits and compares either the bytes they
 * make or the message they fail with. Two tables hold most cases: one for functions that return a
 * new buffer, one for overwrite, which changes its target in place. Positions count from one and a
 * buffer holds at most 32767 bytes. A last test checks that a failure carries the unit and line of
 * the call that caused it.
 */
#include "fileio/byte_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/failure_matchers.h"

namespace debundle {
namespace {

// "ABCDEFGHIJKL": twelve bytes whose values show where they came from.
ByteBuffer twelve() {
  return ByteBuffer::ofText("ABCDEFGHIJKL");
}

// Builds the string from the byte range, so zero bytes survive; going through a C string would cut
// zeros(3) down to nothing.
std::string text(const ByteBuffer& buffer) {
  return std::string(buffer.bytes().begin(), buffer.bytes().end());
}

// The call is wrapped in a function so that a failing row throws inside the checking loop, not
// while the table is being built.
struct MakeCase {
  const char* name;
  std::function<ByteBuffer()> make;
  std::string expected;  // the bytes made, or the failure message
  bool fails = false;
};

// A slice is cut to what is there: from position 11 of twelve bytes only two remain, so a count of
// 4 gives "KL". Start 13 gives an empty buffer, but start 0 fails. For concat the sum counts:
// 32766 + 1 just fits, 20000 + 20000 does not.
TEST(ByteBuffer, OperationsAtAndPastTheirLimits) {
  const MakeCase cases[] = {
      {"zeros 0", [] { return zeros(0); }, ""},
      {"zeros 3", [] { return zeros(3); }, std::string(3, '\0')},
      {"zeros max", [] { return zeros(32767); }, std::string(32767, '\0')},
      {"zeros -1", [] { return zeros(-1); }, "Illegal function call", true},
      {"zeros max+1", [] { return zeros(32768); }, "Illegal function call", true},
      {"slice inside", [] { return slice(twelve(), 2, 3); }, "BCD"},
      {"slice cut at end", [] { return slice(twelve(), 11, 4); }, "KL"},
      {"slice from last", [] { return slice(twelve(), 12, 1); }, "L"},
      {"slice past end", [] { return slice(twelve(), 13, 1); }, ""},
      {"slice count 0", [] { return slice(twelve(), 1, 0); }, ""},
      {"slice start 0", [] { return slice(twelve(), 0, 1); }, "Illegal function call", true},
      {"slice count -1", [] { return slice(twelve(), 1, -1); }, "Illegal function call", true},
      {"tail 4", [] { return tail(twelve(), 4); }, "IJKL"},
      {"tail all", [] { return tail(twelve(), 12); }, "ABCDEFGHIJKL"},
      {"tail more", [] { return tail(twelve(), 20); }, "ABCDEFGHIJKL"},
      {"tail 0", [] { return tail(twelve(), 0); }, ""},
      {"tail -1", [] { return tail(twelve(), -1); }, "Illegal function call", true},
      {"concat", [] { return concat(twelve(), ByteBuffer::ofText("xy")); }, "ABCDEFGHIJKLxy"},
      {"concat to max", [] { return concat(zeros(32766), zeros(1)); }, std::string(32767, '\0')},
      {"concat past max", [] { return concat(zeros(20000), zeros(20000)); },
       "Illegal function call", true},
      {"fromByte 0", [] { return fromByte(0); }, std::string(1, '\0')},
      {"fromByte 255", [] { return fromByte(255); }, "\xFF"},
      {"fromByte 256", [] { return fromByte(256); }, "Illegal function call", true},
      {"fromByte -1", [] { return fromByte(-1); }, "Illegal function call", true},
  };
  for (const MakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fails) {
      EXPECT_FAILS_WITH(c.make(), c.expected);
    } else {
      EXPECT_EQ(text(c.make()), c.expected);
    }
  }
}

TEST(ByteBuffer, ByteAtCountsFromOne) {
  EXPECT_EQ(byteAt(twelve(), 1), 'A');
  EXPECT_EQ(byteAt(twelve(), 12), 'L');
  // 200 shows that the byte comes back unsigned; as a signed char it would read as -56.
  EXPECT_EQ(byteAt(fromByte(200), 1), 200);
  // Unlike slice, which gives an empty buffer from position 13, byteAt has no byte to return there
  // and fails.
  EXPECT_FAILS_WITH(byteAt(twelve(), 13), "Illegal function call");
  EXPECT_FAILS_WITH(byteAt(twelve(), 0), "Illegal function call");
  EXPECT_FAILS_WITH(byteAt(ByteBuffer(), 1), "Illegal function call");
}

struct OverwriteCase {
  const char* target;
  int start;
  int count;
  const char* source;
  std::string expected;
};

// The number of bytes copied is the smallest of the count, the source's length and the room from
// start to the target's end. For "abcdef", start 3, count 9 and source "UV" that is min(9, 2, 4) =
// 2, giving "abUVef".
TEST(ByteBuffer, OverwriteKeepsTheTargetLength) {
  const OverwriteCase cases[] = {
      {"abc", 1, 6, "UVWXYZ", "UVW"},        // cut by the target's end
      {"abcdef", 2, 2, "UVWXYZ", "aUVdef"},  // cut by the count
      {"abcdef", 3, 9, "UV", "abUVef"},      // cut by the source
      {"abc", 3, 1, "Z", "abZ"},             // the last position
      {"abc", 1, 0, "Z", "abc"},             // nothing to copy
  };
  for (const auto& c : cases) {
    ByteBuffer target = ByteBuffer::ofText(c.target);
    overwrite(target, c.start, c.count, ByteBuffer::ofText(c.source));
    EXPECT_EQ(text(target), c.expected) << c.target << " from " << c.start;
  }
  ByteBuffer target = ByteBuffer::ofText("abc");
  EXPECT_FAILS_WITH(overwrite(target, 4, 1, fromByte(1)), "Illegal function call");
  EXPECT_FAILS_WITH(overwrite(target, 0, 1, fromByte(1)), "Illegal function call");
  EXPECT_FAILS_WITH(overwrite(target, 1, -1, fromByte(1)), "Illegal function call");
  // The three refused calls must not have changed a byte.
  EXPECT_EQ(text(target), "abc");
}

// The low byte comes first and bytes beyond the needed ones are ignored: 01 02 03 reads as 0x0201.
TEST(ByteBuffer, IntegerReadsNeedTheirBytes) {
  EXPECT_FAILS_WITH(getInt16(fromByte(1)), "Illegal function call");
  EXPECT_FAILS_WITH(getInt32(ByteBuffer::ofText("abc")), "Illegal function call");
  EXPECT_EQ(getInt16(ByteBuffer::ofText("\x01\x02\x03")), 0x0201);
}

// The expected line is counted from the one that sets "here", so zeros(-1) must stay exactly two
// lines below it. Adding or removing a line between them breaks the test.
TEST(ByteBuffer, FailureNamesTheCallingPlace) {
  const FailurePlace here = FailurePlace::of(std::source_location::current());
  try {
    zeros(-1);
    ADD_FAILURE() << "zeros(-1) did not fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.place(),
              (FailurePlace{here.unit, static_cast<std::uint16_t>(here.line + 2)}));
  }
}

}  // namespace
}  // namespace debundle
