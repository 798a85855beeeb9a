/*
 * Checks two things. Step runs a body and returns false when it throws; it reports the error
 * through the recording reporter as name, line and number-description, and later steps still run.
 * Indexing the sensor and shift records outside their bounds raises error 9, and redimensioning to
 * a larger count keeps existing entries.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/records.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora {
namespace {

TEST(Errors, StepReportsNameNumberAndDescriptionAndGoesOn) {
    test::RecordingReporter reporter;
    int after = 0;
    EXPECT_FALSE(Step("Shift_Calcs", [] { throw VbError(kErrOverflow); }));
    EXPECT_FALSE(Step("frmMain.Load", [] { throw VbError(13); }));
    // An exception that is not a VbError is reported as error 5, with its own message as the
    // description.
    EXPECT_FALSE(Step("Lib", [] { throw std::runtime_error("disk on fire"); }));
    EXPECT_TRUE(Step("Next", [&] { ++after; }));
    ASSERT_EQ(reporter.texts.size(), 3u);
    EXPECT_EQ(reporter.texts[0], "Shift_Calcs, Line: 0, Error: 6-Overflow");
    EXPECT_EQ(reporter.texts[1], "frmMain.Load, Line: 0, Error: 13-Type mismatch");
    EXPECT_EQ(reporter.texts[2], "Lib, Line: 0, Error: 5-disk on fire");
    EXPECT_EQ(after, 1);
}

TEST(Errors, IndexesOutsideTheRecordsAreError9) {
    test::ProgramStateReset state;
    test::RecordingReporter reporter;
    MaxSensorNumber = 3;
    RedimSensors();
    Sensors[3].Name = "kept";
    // With MaxSensorNumber at 3, index 3 is usable but 4 is past the end and -1 is below the
    // start, so both fail.
    EXPECT_FALSE(Step("Sensors", [] { Sensors[4].Current = 1; }));
    EXPECT_FALSE(Step("Sensors", [] { Sensors[-1].Current = 1; }));
    EXPECT_FALSE(Step("Shifts", [] { Shifts[5].Running = 1; }));
    EXPECT_FALSE(Step("Stel", [] { Sensors[1].Stel[1][5] = 1; }));
    for (const auto& t : reporter.texts)
        EXPECT_NE(t.find("Error: 9-Subscript out of range"), std::string::npos);
    EXPECT_EQ(reporter.texts.size(), 4u);
    // Growing keeps what is there.
    MaxSensorNumber = 5;
    RedimSensors();
    EXPECT_EQ(Sensors[3].Name, "kept");
    EXPECT_EQ(Sensors[5].Enabled, 0);
}

} // namespace
} // namespace velmora
