#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/central_status.h"
#include "tests/fakes/program_state.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class CentralStatusFile : public ::testing::Test {
  protected:
    test::ProgramStateReset reset_;
    fs::path dir_ = fs::temp_directory_path() /
                    ("central_status_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path_ = (dir_ / "VelmoraII.central").string();

    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void WriteRaw(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
};

TEST_F(CentralStatusFile, WrittenStatusReadsBackWholeAndLeavesNoTemporaryFile) {
    CentralStatus status{"2026-12-13T08:15:00Z", "2026-12-13T07:00:00Z",
                         "server down:\nconnection\trefused", "2026-12-13T08:16:00Z"};
    std::string error;
    ASSERT_TRUE(WriteCentralStatus(path_, status, error)) << error;
    status.BehindSinceUtc = ""; // an empty value is written and read as empty
    ASSERT_TRUE(WriteCentralStatus(path_, status, error)) << error;

    const auto read = ReadCentralStatus(path_);
    EXPECT_TRUE(read.Found);
    EXPECT_TRUE(read.Damaged.empty());
    EXPECT_EQ(read.Status.ShippedThroughUtc, "2026-12-13T08:15:00Z");
    EXPECT_EQ(read.Status.BehindSinceUtc, "");
    EXPECT_EQ(read.Status.LastError, "server down: connection refused");
    EXPECT_EQ(read.Status.UpdatedUtc, "2026-12-13T08:16:00Z");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(CentralStatusFile, AMissingFileIsNotFoundWithoutAnError) {
    const auto read = ReadCentralStatus(path_);
    EXPECT_FALSE(read.Found);
    EXPECT_EQ(read.Error, "");
}

TEST_F(CentralStatusFile, AWriteIntoAMissingFolderFailsAndSaysWhy) {
    std::string error;
    EXPECT_FALSE(WriteCentralStatus((dir_ / "gone" / "x").string(), CentralStatus{}, error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
}

TEST_F(CentralStatusFile, DamagedLinesAreReportedAndTheirValuesLeftEmpty) {
    WriteRaw("future_key=whatever\n"
             "shipped_through_utc=2026-02-30T00:00:00Z\n"
             "garbage without equals\n"
             "behind_since_utc=2026-12-13T07:00:00Z\n"
             "last_error=a=b\n"
             "updated_utc=2026-12-13T08:16:00Z\n"
             "updated_utc=2026-12-13T08:17:00Z\n");
    const auto read = ReadCentralStatus(path_);
    ASSERT_TRUE(read.Found);
    EXPECT_EQ(read.Status.ShippedThroughUtc, "");
    EXPECT_EQ(read.Status.BehindSinceUtc, "2026-12-13T07:00:00Z");
    EXPECT_EQ(read.Status.LastError, "a=b");
    EXPECT_EQ(read.Status.UpdatedUtc, "");
    ASSERT_EQ(read.Damaged.size(), 3u);
    EXPECT_NE(read.Damaged[0].find("line 2"), std::string::npos) << read.Damaged[0];
    EXPECT_NE(read.Damaged[1].find("line 3"), std::string::npos) << read.Damaged[1];
    EXPECT_NE(read.Damaged[2].find("line 7"), std::string::npos) << read.Damaged[2];
}

TEST(CentralStatusInstant, OnlyExactRealUtcInstantsParse) {
    EXPECT_EQ(ParseUtcInstant("1970-01-01T00:00:00Z"), std::time_t{0});
    EXPECT_EQ(ParseUtcInstant("2024-02-29T23:59:59Z"), std::time_t{1709251199});
    EXPECT_EQ(FormatUtcInstant(1709251199), "2024-02-29T23:59:59Z");
    for (const char* bad : {"", "2026-12-13T08:15:00", "2026-12-13 08:15:00Z",
                            "2026-12-13T08:15:00+01:00", "2023-02-29T00:00:00Z",
                            "2026-13-01T00:00:00Z", "2026-12-13T24:00:00Z", "2026-12-3T08:15:00Z"})
        EXPECT_FALSE(ParseUtcInstant(bad)) << bad;
}

} // namespace
} // namespace velmora
