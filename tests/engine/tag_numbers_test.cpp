#include <gtest/gtest.h>

#include <cstdint>

#include "engine/tag_numbers.h"

namespace velmora::test {
namespace {

// The numbers at either edge of both ranges, and what the host's library is handed for
// each: a tag one past an edge must never reach it as an index.
TEST(TagNumbers, RangesEndExactlyAtTheirEdges) {
    const struct {
        int32_t tag;
        bool input, output;
        int32_t index;        // within the tag's kind; unused for no tag
        int32_t dialogNumber; // outputs only
    } cases[] = {
        {-1, false, false, 0, 0},     {0, false, false, 0, 0},         {1, true, false, 0, 0},
        {1024, true, false, 1023, 0}, {1025, false, false, 0, 0},      {2000, false, false, 0, 0},
        {2001, false, true, 0, 1},    {4048, false, true, 2047, 2048}, {4049, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(IsInputTag(c.tag), c.input);
        EXPECT_EQ(IsOutputTag(c.tag), c.output);
        if (c.input) {
            EXPECT_EQ(InputTagIndex(c.tag), c.index);
        }
        if (c.output) {
            EXPECT_EQ(OutputTagIndex(c.tag), c.index);
            EXPECT_EQ(OutputDialogNumber(c.tag), c.dialogNumber);
            EXPECT_EQ(OutputTagOfDialogNumber(c.dialogNumber), c.tag);
        }
    }
}

} // namespace
} // namespace velmora::test
