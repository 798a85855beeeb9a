#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <set>
#include <string>

#include "runtime/oledate.h"
#include "support/service_code.h"
#include "tests/fakes/fakes.h"

namespace velmora {
namespace {

TEST(ServiceCode, TheChallengeLineShowsDayTimeAndFourDigitNumber) {
    EXPECT_EQ(ChallengeLine(MakeDate(2004, 3, 5, 14, 7, 9), 42), "05/03/2004 14:07:09 #0042");
    EXPECT_EQ(ChallengeLine(MakeDate(2026, 12, 31, 0, 0, 0), 9999), "31/12/2026 00:00:00 #9999");
    EXPECT_EQ(ChallengeLine(MakeDate(2026, 12, 31, 0, 0, 0), 0).size(), 25u);
}

TEST(ServiceCode, EightDigitsThatChangeWithEveryPartOfTheLine) {
    const std::string line = "05/03/2004 14:07:09 #0042";
    const std::optional<std::string> code = ServiceCode(line);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 8u);
    EXPECT_EQ(code->find_first_not_of("0123456789"), std::string::npos) << *code;
    // The desk's tool and every installed program must agree on this for good: a change
    // of key or rule invalidates every code the desk gives out.
    EXPECT_EQ(*code, "95833467");

    // One field changed at a time, and lines whose digits only trade places (the same
    // digit sum): a rule that sums or ignores digits gives some of these the same code.
    const char* neighbours[] = {
        "06/03/2004 14:07:09 #0042", "05/04/2004 14:07:09 #0042", "05/03/2005 14:07:09 #0042",
        "05/03/2004 15:07:09 #0042", "05/03/2004 14:08:09 #0042", "05/03/2004 14:07:10 #0042",
        "05/03/2004 14:07:09 #0043", "05/03/2004 14:07:09 #0024", "03/05/2004 14:07:09 #0042",
        "05/03/2004 14:09:07 #0042",
    };
    std::set<std::string> codes{*code};
    for (const char* other : neighbours) {
        const auto c = ServiceCode(other);
        ASSERT_TRUE(c) << other;
        EXPECT_TRUE(codes.insert(*c).second) << other << " repeats a code";
    }
}

TEST(ServiceCode, OnlyRealChallengeLinesHaveACode) {
    const char* bad[] = {
        "",
        "05/03/2004 14:07:09",        // no number
        "05/03/2004 14:07:09 #42",    // number not four digits
        "5/03/2004 14:07:09 #0042",   // day not two digits
        "05-03-2004 14:07:09 #0042",  // separators
        "05/03/2004 14:07:09 #00a2",  // letter
        " 05/03/2004 14:07:09 #0042", // the program shows no blanks
        "31/02/2004 14:07:09 #0042",  // no such day
        "29/02/2003 14:07:09 #0042",  // not a leap year
        "05/13/2004 14:07:09 #0042",  // no such month
        "05/03/2004 24:00:00 #0042",  // no such hour
        "05/03/2004 14:60:09 #0042",  // no such minute
    };
    for (const char* line : bad)
        EXPECT_FALSE(ServiceCode(line)) << '"' << line << '"';
    EXPECT_TRUE(ServiceCode("29/02/2004 23:59:59 #9999"));
}

TEST(ServiceCode, TheProgramGetsNoCodeForABrokenLineAndSaysWhy) {
    test::RecordingReporter reporter;
    EXPECT_EQ(SecurityPassword("05/03/2004 14:07:09 #0042"), "95833467");
    EXPECT_EQ(SecurityPassword("not a line"), "");
    EXPECT_EQ(reporter.texts, std::vector<std::string>{
                                  "SecurityPassword, Line: 0, Error: 5-Invalid procedure call or argument"});
}

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun RunTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VELMORA_BUILD_DIR "/velmora-service-code"), args);
    if (!p.waitForFinished(10000)) return {-1, "", "did not finish"};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(ServiceCodeTool, PrintsTheProgramsCode) {
    const std::string line = "17/08/2026 09:30:00 #1234";
    const ToolRun run = RunTool({QString::fromStdString(line)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, *ServiceCode(line) + "\n");
    EXPECT_EQ(run.err, "");
    // Pasted with blanks or a line end around it, the line still counts.
    EXPECT_EQ(RunTool({QString::fromStdString("  " + line + "\n")}).out, run.out);
}

TEST(ServiceCodeTool, BadInputIsOneLineOnStderrAndStatusTwo) {
    const QStringList cases[] = {
        {},
        {QStringLiteral("31/02/2004 14:07:09 #0042")},
        {QStringLiteral("05/03/2004\n14:07:09 #0042")},
        {QStringLiteral("05/03/2004 14:07:09 #0042"), QStringLiteral("extra")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char('|')).toStdString());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

} // namespace
} // namespace velmora
