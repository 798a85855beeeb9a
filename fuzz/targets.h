// The fuzz targets: each takes arbitrary bytes, feeds them to one reader of the program and
// checks what must hold whatever the bytes are. The same functions run under libFuzzer
// (fuzz_<name>, built with VELMORA_FUZZ) and from the test suite, which replays the inputs
// kept in fuzz/corpus/<name> and fuzz/regression/<name>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::fuzz {

using TargetFn = int (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name; // its folder under fuzz/corpus and fuzz/regression
    TargetFn run;
};

const std::vector<Target>& Targets();

int Numbers(const uint8_t* data, size_t size);
int TimeText(const uint8_t* data, size_t size);
int ConfigLoader(const uint8_t* data, size_t size);
int StoreReader(const uint8_t* data, size_t size);
int TagTable(const uint8_t* data, size_t size);
int ExtractAscii(const uint8_t* data, size_t size);
int ReportDate(const uint8_t* data, size_t size);

// A property the code under test broke. Thrown, never caught by the targets: under
// libFuzzer it ends the run as a crash and the input is kept; the replay test reports it.
class Violation : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

#define VELMORA_FUZZ_CHECK(condition, what)                                                                  \
    do {                                                                                                     \
        if (!(condition)) throw ::velmora::fuzz::Violation(std::string(what) + " [" #condition "]");         \
    } while (0)

} // namespace velmora::fuzz
