// What the time picker takes from a box's text before it reads a time: whatever the bytes,
// the result is one run of printable characters found in the text, without blanks around
// it, and nothing printable but blanks comes before it.
#include "engine/texts.h"
#include "fuzz/harness.h"
#include "fuzz/targets.h"

namespace velmora::fuzz {

namespace {
bool Printable(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code <= 126;
}
} // namespace

int ExtractAscii(const uint8_t* data, size_t size) {
    QuietReporter reporter;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string run = velmora::ExtractAscii(text);

    for (const char c : run)
        VELMORA_FUZZ_CHECK(Printable(c), "a character outside 32..126 was kept");
    if (!run.empty()) {
        VELMORA_FUZZ_CHECK(run.front() != ' ' && run.back() != ' ',
                           "blanks were kept around \"" + run + "\"");
        const size_t at = text.find(run);
        VELMORA_FUZZ_CHECK(at != std::string::npos, "\"" + run + "\" is not a piece of the text");
        for (size_t i = 0; i < at; ++i)
            VELMORA_FUZZ_CHECK(!Printable(text[i]) || text[i] == ' ',
                               "a printable character before \"" + run + "\" was passed over");
        // The run ends at the text's end or at a character that is not printable; only
        // blanks may lie between it and that end.
        for (size_t i = at + run.size(); i < text.size() && Printable(text[i]); ++i)
            VELMORA_FUZZ_CHECK(text[i] == ' ', "\"" + run + "\" stops inside its run");
    }
    VELMORA_FUZZ_CHECK(velmora::ExtractAscii(run) == run, "a second pass changed \"" + run + "\"");
    bool allPrintable = true;
    for (const char c : text)
        allPrintable = allPrintable && Printable(c);
    if (allPrintable) {
        const size_t first = text.find_first_not_of(' ');
        const std::string trimmed =
            first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
        VELMORA_FUZZ_CHECK(run == trimmed, "a printable text lost more than its blanks");
    }
    VELMORA_FUZZ_CHECK(reporter.count == 0, "extracting raised " + reporter.last);
    return 0;
}

} // namespace velmora::fuzz
