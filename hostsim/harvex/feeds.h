// What the data collector feeds: the lines of its profile, each turned into a source of
// readings for one input tag. The profile's format is described in the collector's help
// (kProfileFormat below is that text).
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostsim::harvex {

extern const char* const kProfileFormat;

// A source of readings. `seconds` counts from the collector's start; a feed is asked once
// per update, with the time of that update.
class Feed {
  public:
    virtual ~Feed() = default;
    virtual float ValueAt(double seconds) = 0;
};

struct TagFeed {
    int32_t tag; // input tag number, 1..1024
    std::unique_ptr<Feed> feed;
};

struct Profile {
    std::vector<TagFeed> feeds; // in the order of the profile's lines
    // One line per line that was skipped: "FILE:LINE: reason: text".
    std::vector<std::string> problems;
};

// Reads a profile. `name` is how problems name it; csv files named without a folder are
// looked for in `folder`. Random walks draw from generators seeded from `seed`.
Profile ParseProfile(std::istream& in, const std::string& name, const std::string& folder, uint64_t seed);

// Reads the profile file at `path`; nullopt, with the reason in `error`, when it cannot be
// read.
std::optional<Profile> LoadProfile(const std::string& path, uint64_t seed, std::string& error);

} // namespace hostsim::harvex
