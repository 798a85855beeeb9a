/*
 * Writes and reads the sync status file and converts its UTC instants. WriteCentralStatus flattens
 * each field to one line, writes the four key=value lines to a per-process temporary file, flushes
 * it and renames it over the target. ReadCentralStatus parses the lines back and records bad lines
 * in Damaged instead of guessing values. ParseUtcInstant, built on DaysFromCivil, is the check the
 * reader applies to the three instant keys, and FormatUtcInstant produces the same form.
 */
#include "engine/central_status.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

// Keeps each value on its own line, so a break inside an error text cannot start a line the reader
// would take as another key.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return text;
}

bool IsInstantKey(const std::string& key) {
    return key == kCentralShippedThrough || key == kCentralBehindSince || key == kCentralUpdated;
}

// write may take fewer bytes than asked, so the loop resumes at the first unwritten byte; an
// interrupted call is retried.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Days from 1970-01-01 to the civil date y-m-d (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Months are counted from March so the leap day falls last in the year; 1970-01-01 gives y
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

} // namespace

std::string FormatUtcInstant(std::time_t instant) {
    std::tm parts{};
    gmtime_r(&instant, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::optional<std::time_t> ParseUtcInstant(const std::string& text) {
    // Exactly YYYY-MM-DDTHH:MM:SSZ.
    static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != sizeof kShape - 1)
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return std::nullopt;
    }
    auto num = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2),
              s = num(17, 2);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // "2026-02-29T00:00:00Z" is refused: 2026 is not a leap year, so February allows 28 days.
    if (d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return std::nullopt;
    const long long days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // "1970-01-02T00:00:01Z" gives 1 day * 86400 + 1 = 86401.
    return static_cast<std::time_t>(days * 86400 + h * 3600 + mi * 60 + s);
}

bool WriteCentralStatus(const std::string& path, const CentralStatus& status, std::string& error) {
    std::string text;
    text += std::string(kCentralShippedThrough) + "=" + OneLine(status.ShippedThroughUtc) + "\n";
    text += std::string(kCentralBehindSince) + "=" + OneLine(status.BehindSinceUtc) + "\n";
    text += std::string(kCentralLastError) + "=" + OneLine(status.LastError) + "\n";
    text += std::string(kCentralUpdated) + "=" + OneLine(status.UpdatedUtc) + "\n";

    // A temporary name of this process's own, so two writers never share one.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
    if (fd < 0) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    // The data is flushed to disk before the rename, so the name never points at a file whose
    // contents are still only in memory.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // errno is saved here because close can change it.
    const int saved = errno;
    ::close(fd);
    if (!written) {
        error = "cannot write " + temp + ": " + std::strerror(saved);
        ::unlink(temp.c_str());
        return false;
    }
    // On failure the temporary file is removed, and whatever file was at path stays as it was.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

CentralStatusRead ReadCentralStatus(const std::string& path) {
    CentralStatusRead result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno != ENOENT)
            result.Error = "cannot open " + path + ": " + std::strerror(errno);
        return result;
    }
    result.Found = true;
    std::string line;
    std::vector<std::string> seen;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // number still counts blank lines, so a Damaged text names the line as it sits in the
        // file.
        if (line.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            result.Damaged.push_back(where + "no '=' in \"" + line + "\"");
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        std::string* field = nullptr;
        if (key == kCentralShippedThrough)
            field = &result.Status.ShippedThroughUtc;
        else if (key == kCentralBehindSince)
            field = &result.Status.BehindSinceUtc;
        else if (key == kCentralLastError)
            field = &result.Status.LastError;
        else if (key == kCentralUpdated)
            field = &result.Status.UpdatedUtc;
        if (!field)
            continue; // a key of a newer writer
        bool twice = false;
        for (const auto& k : seen)
            twice = twice || k == key;
        // Every repeat of a key clears its field and adds a Damaged text, and seen keeps the key,
        // so a third copy is flagged too.
        if (twice) {
            // Neither value can be trusted over the other.
            result.Damaged.push_back(where + key + " given twice");
            field->clear();
            continue;
        }
        seen.push_back(key);
        // An empty instant passes unchecked, since behind_since_utc is empty whenever the copy is
        // not behind.
        if (IsInstantKey(key) && !value.empty() && !ParseUtcInstant(value)) {
            result.Damaged.push_back(where + key + " is not a UTC instant: \"" + value + "\"");
            continue;
        }
        *field = value;
    }
    if (in.bad())
        result.Error = "cannot read " + path + ": " + std::strerror(errno);
    return result;
}

} // namespace velmora
