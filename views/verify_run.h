// What the Verify Records window shows of one run of the verify tool, as plain data: the
// lines the tool printed, how many store files it has finished, and what the run came to.
// The window feeds it the tool's output line by line and, at the end, how the process
// ended; the result follows from both, never from the exit status alone, so a tool that
// printed a FAIL line is a failure whatever status it ended with, and a tool that
// checked nothing has verified nothing.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// The tool, as it is installed beside the program's executable.
inline constexpr const char* kVerifyToolName = "velmora-verify";

// The store files of `folder` the tool goes through: Vl*.mdb in any letter case (the
// report window finds month files the same way). 0 when the folder cannot be read.
int CountStoreFiles(const std::string& folder);

// The tool's arguments for a seal copied from a report ("--seal", number, link): the text as
// typed or pasted, with or without "Records sealed:" before it and the notes in brackets
// after it ("4211 3f2a-9c1e-77b0-d402", "Records sealed: 4,211 3F2A 9C1E 77B0 D402 (as
// stored at 07:04, ...)"). Empty when the text holds no seal; then `why` says what to type.
std::vector<std::string> PaperSealArguments(const std::string& typed, std::string* why);

enum class VerifyOutcome {
    Running,
    AllVerified,  // every file checked passed (some may be unsealed: see ResultText)
    FailureFound, // a file failed its check
    CouldNotRun,  // the tool was missing, crashed, could not check, or checked nothing
};

// How the tool's process ended.
enum class ToolEnd {
    Exited,     // on its own, with an exit status
    Crashed,    // killed by a signal
    NotStarted, // never ran (missing, not executable, refused by the system)
};

class VerifyRun {
  public:
    // `filesInFolder`: the store files counted before the tool started.
    explicit VerifyRun(int filesInFolder) : counted_(filesInFolder) {}

    // One line of the tool's output, without its line end.
    void Line(std::string line);
    // The process ended. `exitStatus` counts for Exited only; `why` says why a tool that
    // never started did not.
    void Ended(ToolEnd how, int exitStatus, const std::string& why = {});

    const std::vector<std::string>& Lines() const { return lines_; }
    int FilesDone() const { return passed_ + failed_ + unsealed_; }
    // The files counted, or more when the tool reported more.
    int FilesTotal() const;
    // "3 of 12 files checked".
    std::string ProgressText() const;
    VerifyOutcome Outcome() const { return outcome_; }
    // "" while running; then "All records verified: ...", "A failure was found: ..." or
    // "The check could not run: ...". With a paper seal, what became of it.
    const std::string& ResultText() const { return result_; }

  private:
    int counted_;
    std::vector<std::string> lines_;
    int passed_ = 0;
    int failed_ = 0;
    int unsealed_ = 0;
    std::string firstFailure_; // the first FAIL line without its word
    std::string lastOther_;    // the last line that is no file's (the summary, an error)
    std::string paperSeal_;    // the line about a paper seal, without its word
    bool paperFailed_ = false;
    VerifyOutcome outcome_ = VerifyOutcome::Running;
    std::string result_;
};

} // namespace velmora
