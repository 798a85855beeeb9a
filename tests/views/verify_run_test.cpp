// A seal copied from a paper report into the Verify Records window: what the verify tool is
// given for it, and what is refused before any tool runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/verify_run.h"

namespace velmora {
namespace {

TEST(PaperSealEntry, TheSealIsTakenAsPrintedOrPastedAndAnythingElseIsRefused) {
    using Args = std::vector<std::string>;
    const struct {
        const char* typed;
        Args args; // empty: refused
    } cases[] = {
        {"4211 3f2a-9c1e-77b0-d402", {"--seal", "4211", "3f2a-9c1e-77b0-d402"}},
        // The whole line pasted, with its notes; the number grouped; the link in groups typed apart.
        {"Records sealed: 4211 3f2a-9c1e-77b0-d402 (as stored at 07:04, shift still running)",
         {"--seal", "4211", "3f2a-9c1e-77b0-d402"}},
        {"  records SEALED:4,211  3F2A 9C1E 77B0 D402 ", {"--seal", "4211", "3F2A-9C1E-77B0-D402"}},
        {"4211 3f2a9c1e77b0d402", {"--seal", "4211", "3f2a9c1e77b0d402"}},
        {"", {}},
        {"Records sealed: none (stored before records were sealed)", {}},
        {"Records sealed: unknown (the seal could not be read)", {}},
        {"4211", {}},
        {"3f2a-9c1e-77b0-d402", {}},              // the link without its number
        {"4211 3f2a-9c1e-77b0", {}},              // too short to pin anything
        {"4211 3f2a-9c1e-77b0-d40g", {}},         // not hex
        {"0 3f2a-9c1e-77b0-d402", {}},            // seals are numbered from 1
        {"4211 3f2a-9c1e-77b0-d402-0", {}},       // an odd number of digits
        {"1234567890123456 3f2a-9c1e-77b0-d402", {}},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(PaperSealArguments(c.typed, &why), c.args) << c.typed;
        EXPECT_EQ(why.empty(), !c.args.empty()) << c.typed << ": " << why;
    }
}

} // namespace
} // namespace velmora
