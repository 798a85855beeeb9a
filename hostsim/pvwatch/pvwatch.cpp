// pvwatch: the host's tag monitor. Lists the tags of the host's tag table with their live
// values, lets a person type a reading into an input tag and start or stop the
// autoloader. While it runs it is registered as a running "PvwatchWClass" window, which is
// how other programs tell that the monitor is up (see class_registration.h).
#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "hostsim/pvwatch/class_registration.h"
#include "hostsim/pvwatch/monitor_window.h"
#include "profile.h"
#include "tag_table.h"

namespace {

constexpr const char* kUsage = R"(usage: pvwatch [--host DIR] [-minimized]
Shows the host's tags with their live values. Listed are the input tags 1..1024 and the
output tags 2001..4048 that have a value or a name ("All tags" lists every one; the filter
keeps those whose number or name holds its text). Typing into the value of an input tag
sets it; the check box starts or stops the host's autoloader.
  --host DIR                 the host folder (see Folders below)
  -minimized, --minimized    start with the window minimised

)";

constexpr const char* kUsageTail = R"(
Exit status: 0 closed; 2 bad option or no host folder; 1 the table could not be used.
)";

constexpr const char* kWindowClass = "PvwatchWClass";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            std::fputs(hostsim::kHostFolderRules, stdout);
            std::fputs(kUsageTail, stdout);
            return 0;
        }
    }
    QApplication app(argc, argv); // takes Qt's own options out of the list

    std::unique_ptr<std::string> host;
    bool minimized = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--host") {
            if (i + 1 == args.size()) {
                std::fputs("pvwatch: --host needs a folder\n", stderr);
                return 2;
            }
            host = std::make_unique<std::string>(QFile::encodeName(args[++i]).toStdString());
        } else if (args[i] == "-minimized" || args[i] == "--minimized") {
            minimized = true;
        } else {
            std::fprintf(stderr, "pvwatch: unknown option \"%s\" (pvwatch --help lists them)\n",
                         args[i].toLocal8Bit().constData());
            return 2;
        }
    }

    std::string error;
    const auto folders = hostsim::ResolveHostFolders(host.get(), error);
    if (!folders) {
        std::fprintf(stderr, "pvwatch: %s\n", error.c_str());
        return 2;
    }
    auto table = hostsim::TagTable::Open(folders->store, error);
    if (!table) {
        std::fprintf(stderr, "pvwatch: %s\n", error.c_str());
        return 1;
    }

    const hostsim::ClassRegistration registration(kWindowClass);
    if (!registration.Held())
        std::fprintf(stderr, "pvwatch: cannot register as a running %s%s%s\n", kWindowClass,
                     registration.File().empty() ? "" : " in ", registration.File().c_str());

    hostsim::MonitorWindow window(std::move(table), folders->store);
    if (minimized)
        window.showMinimized();
    else
        window.show();
    return app.exec();
}
