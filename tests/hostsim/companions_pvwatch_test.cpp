// The tag monitor pvwatch: it is seen as a running "PvwatchWClass" by the program's own
// probe exactly while it runs, and its list writes what a person types into input tags.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "hostsim/pvwatch/class_registration.h"
#include "hostsim/pvwatch/tag_model.h"
#include "support/clsapi.h"
#include "tag_table.h"
#include "tests/hostsim/companions_probe.h"
#include "tests/hostsim/host_site.h"

namespace velmora::test {
namespace {

using hostsim::Kind;
using hostsim::TagListModel;
using hostsim::TagTable;

// Sets an environment variable (nullptr: unsets it) for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The monitor registers under the name the program probes for, wherever the registry
// folder is.
TEST(Pvwatch, RegistersWhereTheProgramLooks) {
    HostSite site;
    const std::string run = site.root + "/run", runSlash = run + "/";
    ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
    for (const char* runtime :
         {run.c_str(), runSlash.c_str(), "relative/run", static_cast<const char*>(nullptr)}) {
        const ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(hostsim::ClassRegistrationFile("PvwatchWClass"), AppRegistrationFile("PvwatchWClass", ""))
            << (runtime ? runtime : "(unset)");
    }
    const ScopedEnv env("XDG_RUNTIME_DIR", run.c_str());
    EXPECT_EQ(hostsim::ClassRegistrationFile("PvwatchWClass"), run + "/velmora/app-pvwatchwclass@.lock");
    EXPECT_EQ(hostsim::ClassRegistrationFile("A b/C"), run + "/velmora/app-a%20b%2Fc@.lock");
}

#ifdef VELMORA_HAVE_PVWATCH
TEST(Pvwatch, IsSeenRunningExactlyWhileItRuns) {
    static int argc = 1;
    static char name[] = "test_hostsim";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    HostSite site;
    const std::string run = site.root + "/run";
    ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
    const ScopedEnv env("XDG_RUNTIME_DIR", run.c_str());
    const std::string lock = AppRegistrationFile("PvwatchWClass", "");
    ASSERT_FALSE(clsAPI::AppRun("PvwatchWClass", ""));

    QProcess monitor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    monitor.setProcessEnvironment(environment);
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    monitor.start(VELMORA_BUILD_DIR "/hostsim/pvwatch",
                  {"--host", QString::fromStdString(site.host), "-minimized"});
    ASSERT_TRUE(monitor.waitForStarted()) << monitor.errorString().toStdString();

    EXPECT_TRUE(WaitUntil([&] { return LockHeld(lock) || monitor.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(LockHeld(lock)) << "exit code " << monitor.exitCode();
    EXPECT_TRUE(clsAPI::AppRun("PvwatchWClass", ""));
    EXPECT_EQ(monitor.state(), QProcess::Running);

    monitor.kill();
    ASSERT_TRUE(monitor.waitForFinished());
    EXPECT_FALSE(LockHeld(lock));
    EXPECT_FALSE(clsAPI::AppRun("PvwatchWClass", ""));

    // A monitor whose host folder goes away ends by itself, and its registration with it.
    monitor.start(VELMORA_BUILD_DIR "/hostsim/pvwatch", {"--host", QString::fromStdString(site.host)});
    ASSERT_TRUE(monitor.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(lock); }));
    std::filesystem::remove_all(site.host);
    ASSERT_TRUE(monitor.waitForFinished(30000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 1);
    EXPECT_FALSE(LockHeld(lock));
}
#endif

// A reading typed into an input tag goes into the table; output tags cannot be typed into.
// The list follows the table: tags that gain a value join it in order, values show live.
TEST(PvwatchModel, TypedReadingsGoToInputTagsOnly) {
    HostSite site;
    std::string error;
    const auto table = TagTable::Open(site.store, error);
    const auto other = TagTable::Open(site.store, error); // another process's mapping
    ASSERT_TRUE(table && other) << error;
    table->SetValue(Kind::Input, 2, 1.5f);
    table->SetName(Kind::Output, 4, "Out five");

    TagListModel model(table.get());
    ASSERT_EQ(model.rowCount(), 2);
    const int input = model.RowOf(3), output = model.RowOf(2005);
    ASSERT_EQ(input, 0);
    ASSERT_EQ(output, 1);
    EXPECT_EQ(model.data(model.index(output, TagListModel::NameColumn)).toString(), "Out five");
    EXPECT_EQ(model.data(model.index(output, TagListModel::ValueColumn)).toString(), ""); // never set

    const QModelIndex inputValue = model.index(input, TagListModel::ValueColumn);
    const QModelIndex outputValue = model.index(output, TagListModel::ValueColumn);
    EXPECT_TRUE(model.flags(inputValue) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(outputValue) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(input, TagListModel::NameColumn)) & Qt::ItemIsEditable);

    EXPECT_TRUE(model.setData(inputValue, " 12.25 "));
    EXPECT_EQ(other->Value(Kind::Input, 2), 12.25f);
    EXPECT_EQ(model.data(inputValue).toString(), "12.25");
    // A reading shows as the float's own shortest text, not its double widening.
    EXPECT_TRUE(model.setData(inputValue, "20.9"));
    EXPECT_EQ(model.data(inputValue).toString(), "20.9");
    EXPECT_TRUE(model.setData(inputValue, "12.25"));
    for (const char* refused : {"abc", "", "1e99", "nan"}) {
        EXPECT_FALSE(model.setData(inputValue, refused)) << refused;
        EXPECT_EQ(other->Value(Kind::Input, 2), 12.25f) << refused;
    }
    EXPECT_FALSE(model.setData(outputValue, "7"));
    EXPECT_FALSE(other->HasValue(Kind::Output, 4));

    int inserted = 0, reset = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    other->SetValue(Kind::Input, 699, 3.0f);
    other->SetValue(Kind::Input, 2, -4.0f);
    model.Refresh();
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(reset, 0); // an edit in progress stays open
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.RowOf(700), 1);
    EXPECT_EQ(model.RowOf(2005), 2);
    EXPECT_EQ(model.data(model.index(0, TagListModel::ValueColumn)).toString(), "-4");

    model.SetShowAll(true);
    EXPECT_EQ(model.rowCount(), 1024 + 2048);
    model.SetFilterText("OUT");
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, TagListModel::NumberColumn)).toLongLong(), 2005);
}

} // namespace
} // namespace velmora::test
