#include <gtest/gtest.h>

#include <optional>

#include <utility>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace velmora::test {
namespace {

class OutputsTest : public EngineTest {
  protected:
    // Sensor n, shift s holds 8-hour average 100 n + 10 s and STEL 100 n + 10 s + 1.
    void FillValues() {
        for (long n = 1; n <= MaxSensorNumber; ++n) {
            for (long s = 1; s <= 4; ++s) {
                Sensors[n].Av8Hr[s] = static_cast<float>(100 * n + 10 * s);
                Sensors[n].Stel[s][0] = static_cast<float>(100 * n + 10 * s + 1);
            }
        }
    }
    std::vector<float> WritesTo(int32_t index) const {
        std::vector<float> v;
        for (const auto& [i, value] : tags.inputWrites)
            if (i == index) v.push_back(value);
        return v;
    }
};

TEST_F(OutputsTest, EveryValidTagIsWrittenInShiftThenSensorOrder) {
    MakeSensors(3);
    FillValues();
    Sensors[2].Enabled = 0; // a disabled sensor still sends what it holds
    Sensors[1].AvTag[1] = 1025;
    Sensors[1].StelTag[1] = -1;
    Sensors[3].AvTag[2] = 17;
    Sensors[3].StelTag[2] = 0;
    // Tag 5 is shared by four outputs; the host keeps the last one written.
    Sensors[3].StelTag[1] = 5;
    Sensors[2].AvTag[1] = 5;
    Sensors[2].AvTag[3] = 5;
    Sensors[1].StelTag[3] = 5;
    Sensors[1].AvTag[4] = 1;
    Sensors[2].StelTag[4] = 1024;

    Shift_Outputs();

    EXPECT_EQ(WritesTo(4), (std::vector<float>{210, 311, 131, 230}));
    EXPECT_EQ(tags.input.at(4), 230.0f);
    EXPECT_EQ(WritesTo(16), std::vector<float>{320});
    EXPECT_EQ(WritesTo(0), std::vector<float>{140});
    EXPECT_EQ(WritesTo(1023), std::vector<float>{241});
    EXPECT_EQ(tags.inputWrites.size(), 7u);
    EXPECT_TRUE(reporter.texts.empty());

    // Next minute: all of them again, running or not.
    Shift_Outputs();
    EXPECT_EQ(tags.inputWrites.size(), 14u);
}

TEST_F(OutputsTest, ShiftsThatNeverRanSendZero) {
    MakeSensors(1);
    Sensors[1].AvTag[4] = 3;
    Sensors[1].StelTag[4] = 4;
    tags.input[2] = 9;
    tags.input[3] = 9;
    Shift_Outputs();
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{2, 0.0f}, {3, 0.0f}}));
}

TEST_F(OutputsTest, FailuresAreReportedAndTheOtherOutputsStillGo) {
    MakeSensors(2);
    FillValues();
    Sensors[1].AvTag[1] = 1;
    Sensors[2].StelTag[3] = 2;
    tags.fail = true;
    Shift_Outputs();
    EXPECT_EQ(reporter.texts, std::vector<std::string>(
                                  2, "Shift_Outputs, Line: 0, Error: 453-Specified DLL function not found"));

    reporter.texts.clear();
    std::optional missing(Seam<TagLibrary>::Install(nullptr));
    Shift_Outputs();
    ASSERT_EQ(reporter.texts.size(), 2u);
    EXPECT_EQ(reporter.texts[1].rfind("Shift_Outputs, Line: 0, Error: 53-", 0), 0u);

    missing.reset();
    tags.fail = false;
    reporter.texts.clear();
    MaxSensorNumber = 4; // beyond the records: reported for each shift, the rest still sent
    Shift_Outputs();
    EXPECT_EQ(reporter.texts,
              std::vector<std::string>(8, "Shift_Outputs, Line: 0, Error: 9-Subscript out of range"));
    EXPECT_EQ(tags.inputWrites, (std::vector<std::pair<int32_t, float>>{{0, 110.0f}, {1, 231.0f}}));
}

} // namespace
} // namespace velmora::test
