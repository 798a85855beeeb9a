/*
 * Supports a run of the external verify tool over the store files. CountStoreFiles counts the
 * candidate files for progress, and PaperSealArguments turns a typed seal into the tool's
 * arguments. VerifyRun takes the tool's output through Line, counting PASS, UNSEALED and FAIL
 * lines and keeping the paper-seal result and the last other line. Once the tool has ended, Ended
 * reads those counters to set outcome_ and result_. Every output line must therefore pass through
 * Line before Ended is called.
 */
#include "views/verify_run.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

bool StartsWith(const std::string& s, const char* word) {
    return s.rfind(word, 0) == 0;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower on a negative char is undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Files(int n) {
    // Gives "1 store file" or, for example, "3 store files".
    return std::to_string(n) + (n == 1 ? " store file" : " store files");
}

// The tool's own words in brackets after ours, when it said any.
std::string Saying(const std::string& words) {
    return words.empty() ? std::string() : " (" + words + ")";
}

} // namespace

int CountStoreFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    int n = 0;
    std::error_code ec;
    // Any directory error ends the loop quietly, so a folder that cannot be read counts 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Lower(it->path().filename().string());
        // Names are compared in lower case, so "VL...MDB" counts too. The length above 6 requires
        // at least one character between "vl" and ".mdb".
        if (name.size() > 6 && StartsWith(name, "vl") && name.ends_with(".mdb") && it->is_regular_file(ec)) ++n;
    }
    return n;
}

std::vector<std::string> PaperSealArguments(const std::string& typed, std::string* why) {
    // Everything from the first '(' on is dropped, so a line copied with its note still parses.
    std::string text = typed.substr(0, typed.find('('));
    const std::string lead = "records sealed:";
    const size_t first = text.find_first_not_of(" \t");
    // The printed lead is dropped case-insensitively after any leading blanks.
    if (first != std::string::npos && Lower(text.substr(first, lead.size())) == lead) text.erase(0, first + lead.size());
    std::vector<std::string> words;
    std::string word;
    // The appended space flushes the last word.
    for (char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    // The number first (thousands separators allowed), then the link, in groups or not.
    std::string no, link;
    if (!words.empty()) {
        // Worked example: "4,211 3f2a 9c1e 77b0 d402" gives no "4211" and link
        // "3f2a-9c1e-77b0-d402". Dashes inside a single word are kept as typed.
        for (char c : words[0])
            if (c != ',' && c != '.') no += c;
        for (size_t i = 1; i < words.size(); ++i)
            link += (i > 1 ? "-" : "") + words[i];
    }
    size_t hex = 0;
    bool linkOk = !link.empty();
    for (char c : link) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            ++hex;
        } else if (c != '-') {
            linkOk = false;
        }
    }
    // Dashes are not counted, so the link above has 16 hex digits, which passes.
    linkOk = linkOk && hex >= 16 && hex <= 64 && hex % 2 == 0;
    const bool noOk = !no.empty() && no.size() <= 15 && no.find_first_not_of("0123456789") == std::string::npos &&
                      no.find_first_not_of('0') != std::string::npos;
    if (!noOk || !linkOk) {
        if (why)
            *why = typed.find_first_not_of(" \t") == std::string::npos
                       ? "Type the seal as the report prints it: its number, then its link (as in 4211 "
                         "3f2a-9c1e-77b0-d402)."
                       : "\"" + typed + "\" is not a seal: type its number, then its link of 16 hex digits (as "
                                        "in 4211 3f2a-9c1e-77b0-d402).";
        return {};
    }
    return {"--seal", no, link};
}

void VerifyRun::Line(std::string line) {
    // Trailing CR and LF are stripped, and empty lines are ignored.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.empty()) return;
    // What became of a paper seal: no file's line.
    if (StartsWith(line, "PASS seal ") || StartsWith(line, "FAIL seal ")) {
        paperFailed_ = StartsWith(line, "FAIL");
        // Seal lines are tested before the general PASS and FAIL cases so that they are not
        // counted as files. substr(5) keeps "seal ..." in both cases.
        paperSeal_ = line.substr(5);
    } else if (StartsWith(line, "PASS ")) {
        ++passed_;
    } else if (StartsWith(line, "UNSEALED ")) {
        ++unsealed_;
    } else if (StartsWith(line, "FAIL ")) {
        // Only the first failure's text is kept, but every FAIL line is counted.
        if (failed_++ == 0) firstFailure_ = line.substr(5);
    } else {
        // The last unrecognised line stands for the tool's own words in the result.
        lastOther_ = line;
    }
    lines_.push_back(std::move(line));
}

int VerifyRun::FilesTotal() const {
    // The total is never lower than the files done, even if counted_ is below that.
    return std::max(counted_, FilesDone());
}

std::string VerifyRun::ProgressText() const {
    const int total = FilesTotal();
    return std::to_string(FilesDone()) + " of " + std::to_string(total) + (total == 1 ? " file" : " files") +
           " checked";
}

void VerifyRun::Ended(ToolEnd how, int exitStatus, const std::string& why) {
    const std::string tool = kVerifyToolName;
    // Exit statuses 0 and 1 are the tool's ends after a full run.
    const bool completed = how == ToolEnd::Exited && (exitStatus == 0 || exitStatus == 1);
    // A FAIL line is a finding whatever the tool did next: an exit status of 0 after it,
    // or a crash, must not turn it into a pass or hide it behind "could not run".
    if (failed_ > 0 || (how == ToolEnd::Exited && exitStatus == 1)) {
        outcome_ = VerifyOutcome::FailureFound;
        result_ = "A failure was found: ";
        if (failed_ > 0) {
            result_ += firstFailure_;
            if (failed_ > 1) result_ += " (and " + std::to_string(failed_ - 1) + " more failed)";
            if (paperFailed_) result_ += "; and " + paperSeal_;
        } else if (paperFailed_) {
            result_ += paperSeal_;
        } else {
            result_ += lastOther_.empty() ? tool + " ended with status 1" : lastOther_;
        }
        if (!completed) result_ += ". The check stopped before its end: later files were not checked";
        return;
    }
    outcome_ = VerifyOutcome::CouldNotRun;
    result_ = "The check could not run: ";
    switch (how) {
    case ToolEnd::NotStarted:
        result_ += why.empty() ? tool + " could not be started" : why;
        return;
    case ToolEnd::Crashed:
        // This is reached only when no FAIL line came before the crash.
        result_ += tool + " crashed after " + std::to_string(FilesDone()) + " of " + Files(FilesTotal());
        return;
    case ToolEnd::Exited:
        break;
    }
    // For status 2, the tool's last other line gives the reason when there is one.
    if (exitStatus == 2) {
        result_ += lastOther_.empty() ? tool + " ended with status 2 without saying why" : lastOther_;
        return;
    }
    if (exitStatus != 0) {
        result_ += tool + " ended with status " + std::to_string(exitStatus) + Saying(lastOther_);
        return;
    }
    // An exit of 0 with no file checked is not counted as a pass.
    if (FilesDone() == 0) {
        result_ += tool + " checked no store file" + Saying(lastOther_);
        return;
    }
    outcome_ = VerifyOutcome::AllVerified;
    const std::string paper = paperSeal_.empty() ? std::string() : "; " + paperSeal_;
    // The wording depends on whether all, none or only some of the files were sealed. The
    // paper-seal result is appended in every case.
    if (unsealed_ == 0) {
        result_ = "All records verified: " + Files(passed_) + " passed" + paper;
    } else if (passed_ == 0) {
        result_ = "No sealed records to verify: " + Files(unsealed_) +
                  (unsealed_ == 1 ? " was" : " were") +
                  " written before records were sealed (UNSEALED) and cannot be proven unaltered" + paper;
    } else {
        result_ = "All sealed records verified: " + Files(passed_) + " passed; " + std::to_string(unsealed_) +
                  (unsealed_ == 1 ? " was" : " were") +
                  " written before records were sealed (UNSEALED) and cannot be proven unaltered" + paper;
    }
}

} // namespace velmora
