/*
 * Turns a profile text into one Feed per input tag; each Feed gives its tag's value at a number of
 * seconds since the collector started. ParseProfile reads the lines, checks the tag and hands the
 * rest of the line to MakeFeed. MakeFeed builds a Constant, Ramp, Sine or Walk, or, through
 * MakeReplay, a Replay of a csv file. A bad line is caught as BadLine, turned into a problem text
 * with its file and line number, and skipped, so the other lines still feed. LoadProfile opens the
 * file and supplies the folder that csv names are resolved against.
 */
#include "hostsim/harvex/feeds.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <set>
#include <sstream>

#include "tag_table.h"

namespace hostsim::harvex {

const char* const kProfileFormat = R"(Profile: one line per input tag,
  TAG = KIND ARGUMENTS
TAG is an input tag, 1..1024; blanks separate the arguments. KIND is one of
  constant VALUE                  always VALUE
  ramp FROM TO PERIOD_S           saw-tooth: goes from FROM towards TO in PERIOD_S seconds,
                                  then starts again at FROM
  sine MID AMPLITUDE PERIOD_S     MID + AMPLITUDE * sin(2 pi t / PERIOD_S)
  walk START STEP MIN MAX         random walk: START at the first update, then each update
                                  moves it by at most STEP either way, kept within MIN..MAX
  csv FILE                        replays the readings of FILE (a name without a folder is
                                  looked for beside the profile), then starts over
where t counts the seconds since the collector started. Lines starting with # or ; are
comments, lines in brackets ([tags]) are headings that change nothing, blank lines are
skipped. A line that cannot be used (unknown kind, wrong number of arguments, not a
number, a tag named twice, a csv file without readings ...) is reported on stderr and
skipped; the other lines are fed.

A csv file holds one reading a line: "VALUE" takes over one second after the reading
before it (the first at second 0), "SECONDS,VALUE" at that second (seconds increase from
line to line). A reading holds until the next one takes over, the last one as long as the
one before it did (one second when it is the only one); then the file starts over. Lines
starting with # or ; are comments, a first line that is no reading is a heading; other
lines that are no reading are reported and skipped.
)";

namespace {

// Strips spaces, tabs and line ends from both sides; text that is all blanks gives an empty
// string.
std::string Trim(const std::string& s) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    auto e = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return b < e ? std::string(b, e) : std::string();
}

struct BadLine {
    std::string reason;
};

// The whole text must be a finite number: an empty text, "3x", "1e999" (ERANGE), "inf" and "nan"
// are all refused.
double Number(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno == ERANGE || !std::isfinite(v))
        throw BadLine{std::string(what) + " is not a number: \"" + text + "\""};
    return v;
}

// A value a tag can hold.
double Reading(const std::string& text, const char* what) {
    const double v = Number(text, what);
    // Tags hold floats, so a double beyond FLT_MAX would not survive the cast.
    if (std::fabs(v) > FLT_MAX) throw BadLine{std::string(what) + " is too large for a tag: " + text};
    return v;
}

double Period(const std::string& text) {
    const double v = Number(text, "PERIOD_S");
    if (v <= 0) throw BadLine{"PERIOD_S must be above 0"};
    return v;
}

// The time into the current period, 0 <= result < period.
double IntoPeriod(double seconds, double period) {
    // fmod keeps the sign of seconds. Example: fmod(-1, 4) is -1, which is moved to 3 so the
    // result stays within the period.
    const double into = std::fmod(seconds, period);
    return into < 0 ? into + period : into;
}

// The part of the period that has passed at `seconds`, 0 <= phase < 1.
double Phase(double seconds, double period) {
    return IntoPeriod(seconds, period) / period;
}

class Constant final : public Feed {
  public:
    explicit Constant(double value) : value_(static_cast<float>(value)) {}
    float ValueAt(double) override { return value_; }

  private:
    float value_;
};

class Ramp final : public Feed {
  public:
    Ramp(double from, double to, double period) : from_(from), to_(to), period_(period) {}
    float ValueAt(double seconds) override {
        // Example: from 0 to 10 over 4 s, at t = 5 the phase is 0.25 and the value is 2.5. TO
        // itself is never reached, because the phase stays below 1.
        return static_cast<float>(from_ + (to_ - from_) * Phase(seconds, period_));
    }

  private:
    double from_, to_, period_;
};

class Sine final : public Feed {
  public:
    Sine(double mid, double amplitude, double period) : mid_(mid), amplitude_(amplitude), period_(period) {}
    float ValueAt(double seconds) override {
        // Going through Phase keeps the sine's argument within 0..2 pi however large t grows.
        return static_cast<float>(mid_ +
                                  amplitude_ * std::sin(2 * std::numbers::pi * Phase(seconds, period_)));
    }

  private:
    double mid_, amplitude_, period_;
};

class Walk final : public Feed {
  public:
    Walk(double start, double step, double min, double max, uint64_t seed)
        : value_(start), step_(step), min_(min), max_(max), random_(seed) {}
    float ValueAt(double) override {
        // The first update returns START unmoved. Each later update moves it by a uniform amount
        // within -STEP..STEP and clamps it to MIN..MAX, so the walk moves per update, not per
        // second.
        if (started_) {
            std::uniform_real_distribution<double> move(-step_, step_);
            value_ = std::clamp(value_ + move(random_), min_, max_);
        }
        started_ = true;
        return static_cast<float>(value_);
    }

  private:
    double value_, step_, min_, max_;
    bool started_ = false;
    std::mt19937_64 random_;
};

struct Row {
    double seconds;
    float value;
};

class Replay final : public Feed {
  public:
    // The last reading holds as long as the one before it did; a single one for a second.
    explicit Replay(std::vector<Row> rows)
        : rows_(std::move(rows)),
          length_(rows_.back().seconds +
                  (rows_.size() > 1 ? rows_.back().seconds - rows_[rows_.size() - 2].seconds : 1.0)) {}
    // Example: rows at 0, 1 and 3 s give a length of 5. At t = 9, at is 4, upper_bound lands past
    // the end, and the reading taken at 3 holds. A time before the first row (rows may start after
    // 0) takes the first reading.
    float ValueAt(double seconds) override {
        const double at = IntoPeriod(seconds, length_);
        auto next = std::upper_bound(rows_.begin(), rows_.end(), at,
                                     [](double t, const Row& row) { return t < row.seconds; });
        return next == rows_.begin() ? rows_.front().value : std::prev(next)->value;
    }

  private:
    std::vector<Row> rows_;
    double length_;
};

std::string FileIn(const std::string& folder, const std::string& file) {
    // Absolute names, and names in a profile without a folder, are used as given; the caller has
    // already refused an empty name.
    return file.front() == '/' || folder.empty() ? file : folder + "/" + file;
}

std::unique_ptr<Feed> MakeReplay(const std::string& path, std::vector<std::string>& problems) {
    std::ifstream in(path);
    if (!in) throw BadLine{"cannot read " + path + ": " + std::strerror(errno)};
    std::vector<Row> rows;
    std::string raw;
    int number = 0;
    bool first = true;
    while (std::getline(in, raw)) {
        // number counts every line, comments included, so each report points at the file's own
        // line.
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // Only the first reading-like line may fail silently, as a heading; when it parses, it is
        // a reading like the others.
        const bool heading = first;
        first = false;
        try {
            const auto comma = line.find(',');
            Row row{};
            if (comma == std::string::npos) {
                // A bare value takes over one second after the row before it, even when that row
                // gave its second explicitly.
                row.seconds = rows.empty() ? 0 : rows.back().seconds + 1;
                row.value = static_cast<float>(Reading(line, "the reading"));
            } else {
                row.seconds = Number(Trim(line.substr(0, comma)), "the second");
                row.value = static_cast<float>(Reading(Trim(line.substr(comma + 1)), "the reading"));
                if (row.seconds < 0) throw BadLine{"seconds must not be negative"};
                // Equal seconds are refused too, which keeps the rows strictly ordered for the
                // upper_bound in Replay.
                if (!rows.empty() && row.seconds <= rows.back().seconds)
                    throw BadLine{"seconds must increase from line to line"};
            }
            rows.push_back(row);
        } catch (const BadLine& bad) {
            if (!heading)
                problems.push_back(path + ":" + std::to_string(number) + ": " + bad.reason + ": " + line);
        }
    }
    // The file is refused as a whole, so the profile line that names it is reported and skipped.
    if (rows.empty()) throw BadLine{path + " holds no readings"};
    return std::make_unique<Replay>(std::move(rows));
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

int32_t InputTag(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long tag = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
    // kInputTags bounds the tag; "0", "12a" and numbers out of range are refused alike.
    if (text.empty() || *end || errno == ERANGE || tag < 1 || tag > kInputTags)
        throw BadLine{"\"" + text + "\" is not an input tag (1.." + std::to_string(kInputTags) + ")"};
    return static_cast<int32_t>(tag);
}

std::unique_ptr<Feed> MakeFeed(const std::string& definition, const std::string& folder, uint64_t seed,
                               std::vector<std::string>& problems) {
    const std::vector<std::string> words = Words(definition);
    if (words.empty()) throw BadLine{"no kind after \"=\""};
    const std::string& kind = words[0];
    const auto want = [&](size_t count, const char* arguments) {
        // The argument count must be exact: "ramp 0 10" fails with "ramp takes FROM TO PERIOD_S".
        if (words.size() != count + 1) throw BadLine{kind + " takes " + arguments};
    };
    if (kind == "constant") {
        want(1, "VALUE");
        return std::make_unique<Constant>(Reading(words[1], "VALUE"));
    }
    if (kind == "ramp") {
        want(3, "FROM TO PERIOD_S");
        return std::make_unique<Ramp>(Reading(words[1], "FROM"), Reading(words[2], "TO"), Period(words[3]));
    }
    if (kind == "sine") {
        want(3, "MID AMPLITUDE PERIOD_S");
        const double mid = Reading(words[1], "MID"), amplitude = Reading(words[2], "AMPLITUDE");
        // |MID| + |AMPLITUDE| bounds the widest value the sine reaches, and that value must still
        // fit a float.
        if (std::fabs(mid) + std::fabs(amplitude) > FLT_MAX) throw BadLine{"the sine leaves a tag's range"};
        return std::make_unique<Sine>(mid, amplitude, Period(words[3]));
    }
    if (kind == "walk") {
        want(4, "START STEP MIN MAX");
        const double start = Reading(words[1], "START"), step = Reading(words[2], "STEP");
        const double min = Reading(words[3], "MIN"), max = Reading(words[4], "MAX");
        if (step < 0) throw BadLine{"STEP must not be negative"};
        // The first update returns START unclamped, so START has to lie within MIN..MAX already.
        if (!(min <= start && start <= max)) throw BadLine{"START must lie within MIN..MAX"};
        return std::make_unique<Walk>(start, step, min, max, seed);
    }
    if (kind == "csv") {
        // The file name is the rest of the line, so it may hold blanks.
        std::string file = Trim(Trim(definition).substr(kind.size()));
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
            file = file.substr(1, file.size() - 2);
        if (file.empty()) throw BadLine{"csv takes FILE"};
        return MakeReplay(FileIn(folder, file), problems);
    }
    throw BadLine{"unknown kind \"" + kind + "\" (constant, ramp, sine, walk or csv)"};
}

} // namespace

Profile ParseProfile(std::istream& in, const std::string& name, const std::string& folder, uint64_t seed) {
    Profile profile;
    std::set<int32_t> named;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') continue;
        try {
            const auto eq = line.find('=');
            if (eq == std::string::npos) throw BadLine{"not TAG = KIND ARGUMENTS"};
            const int32_t tag = InputTag(Trim(line.substr(0, eq)));
            if (named.count(tag)) throw BadLine{"tag " + std::to_string(tag) + " is already fed"};
            // Each walk draws from a stream of its own.
            const uint64_t tagSeed = seed ^ (static_cast<uint64_t>(tag) * 0x9E3779B97F4A7C15ull);
            // Problems found inside a csv file go into the profile's list, beside those of the
            // profile's own lines.
            auto feed = MakeFeed(line.substr(eq + 1), folder, tagSeed, profile.problems);
            // The tag is marked as fed only after its feed is built, so a bad line for a tag does
            // not block a later good one.
            named.insert(tag);
            profile.feeds.push_back({tag, std::move(feed)});
        } catch (const BadLine& bad) {
            profile.problems.push_back(name + ":" + std::to_string(number) + ": " + bad.reason + ": " + line);
        }
    }
    return profile;
}

std::optional<Profile> LoadProfile(const std::string& path, uint64_t seed, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "no profile " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const auto slash = path.rfind('/');
    // Example: "p.txt" gives an empty folder (names used as given), "/p.txt" gives "/", and
    // "a/b/p.txt" gives "a/b".
    const std::string folder = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
    return ParseProfile(in, path, folder, seed);
}

} // namespace hostsim::harvex
