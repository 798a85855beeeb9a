/*
 * Keeps the shift-report ledger, a text file in the reports folder, and clears leftover partial
 * PDFs from that folder. AppendLedger builds one line per event, creates the folder when needed,
 * appends through a raw descriptor and syncs before it returns. ReadLedger reads the lines back
 * and skips malformed or cut-off ones. The file-scope flag g_reported is shared by every call and
 * holds failure reports to one until a write succeeds again.
 */
#include "support/report_ledger.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/paths.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLedgerStep = "ShiftReportLedger";

// ReadLedger matches these same words, so changing one makes older lines unreadable.
const char* Word(LedgerEvent e) {
    switch (e) {
    case LedgerEvent::Start:
        return "start";
    case LedgerEvent::Open:
        return "open";
    case LedgerEvent::Ended:
        return "ended";
    case LedgerEvent::Due:
        return "due";
    case LedgerEvent::Made:
        return "made";
    }
    return "";
}

// Maps the errno from open, write or fsync onto the runtime's error codes; any value not listed
// counts as a device I/O error.
VbError WriteError(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return VbError(kErrDiskFull);
    case ENOENT:
    case ENOTDIR:
        return VbError(kErrPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return VbError(kErrPermissionDenied);
    default:
        return VbError(kErrDeviceIO);
    }
}

// A ledger that keeps failing is reported once, not at every shift edge; once a line is
// written again, the next failure is news.
bool g_reported = false;

// "2004-03-04" -> the date value, 0 when it is not a date of that form.
double DayOf(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // With the size check, a count of exactly 3 means no character follows the day, because a
    // trailing character would fill %c and make the count 4.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3) return 0;
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
    return DateSerial(y, m, d);
}

} // namespace

std::string ReportsFolder() {
    return ProgramFolder() + "/Velmora/Reports";
}

std::string ReportLedgerPath() {
    return ReportsFolder() + "/ShiftReports.txt";
}

void RemovePartialPdfs() {
    std::error_code ec;
    // Any error opening or stepping through the folder, including a folder that does not exist,
    // ends the loop quietly.
    for (fs::directory_iterator it(ReportsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPartialPdfPrefix, 0) == 0 && name.ends_with(".part")) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

bool AppendLedger(LedgerEvent event, int16_t shift, double day, const std::string& detail) {
    try {
        // Gives, for example, "2004-03-05 06:01:04 made shift 3 of 2004-03-04: saved as ..."; a
        // Start line carries only the stamp and the word.
        std::string line = FormatDate(Now(), "yyyy-mm-dd hh:mm:ss") + " " + Word(event);
        if (event != LedgerEvent::Start)
            line += " shift " + std::to_string(shift) + " of " + FormatDate(day, "yyyy-mm-dd");
        if (!detail.empty()) line += ": " + detail;
        line += '\n';

        std::error_code ec;
        // A failure here is ignored; the open below then fails and reports it.
        fs::create_directories(ReportsFolder(), ec);
        const int fd = ::open(ReportLedgerPath().c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) throw WriteError(errno);
        // A line cut short by a program killed while writing it must not run into this
        // one: it is closed first and then passed over as unreadable.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        char last = '\n';
        if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n') line.insert(line.begin(), '\n');
        const ssize_t written = ::write(fd, line.data(), line.size());
        // errno is copied at once because fsync and close may overwrite it.
        const int writeErrno = errno;
        const bool synced = written == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
        const int syncErrno = errno;
        ::close(fd);
        // A short write that sets no errno of its own is treated as a full disk.
        if (written != static_cast<ssize_t>(line.size())) throw WriteError(written < 0 ? writeErrno : ENOSPC);
        if (!synced) throw WriteError(syncErrno);
        g_reported = false;
        return true;
    } catch (...) {
        const VbError e = CurrentError();
        // Only the first failure since the last success is reported, but the caller gets false
        // every time.
        if (!g_reported) ReportError(kLedgerStep, e);
        g_reported = true;
        return false;
    }
}

std::vector<LedgerEntry> ReadLedger() {
    std::vector<LedgerEntry> entries;
    std::ifstream in(ReportLedgerPath(), std::ios::binary);
    if (!in) return entries;
    std::string line;
    while (std::getline(in, line)) {
        // The last line without its line break was cut short.
        if (in.eof()) break;
        std::istringstream words(line);
        std::string date, time, event, shiftWord, of, day;
        int shift = 0;
        if (!(words >> date >> time >> event)) continue;
        LedgerEntry e;
        if (event == "start") {
            e.event = LedgerEvent::Start;
            entries.push_back(e);
            continue;
        }
        if (event == "open") {
            e.event = LedgerEvent::Open;
        } else if (event == "ended") {
            e.event = LedgerEvent::Ended;
        } else if (event == "due") {
            e.event = LedgerEvent::Due;
        } else if (event == "made") {
            e.event = LedgerEvent::Made;
        } else {
            continue;
        }
        if (!(words >> shiftWord >> shift >> of >> day) || shiftWord != "shift" || of != "of") continue;
        // A line with detail ends its day with a colon, as in "2004-03-04:", and the colon is
        // stripped before DayOf.
        if (!day.empty() && day.back() == ':') day.pop_back();
        e.shift = static_cast<int16_t>(shift);
        e.day = DayOf(day);
        // A shift number outside 1..4, or a day that DayOf rejects, drops the line.
        if (shift < 1 || shift > 4 || e.day == 0) continue;
        entries.push_back(e);
    }
    return entries;
}

} // namespace velmora
