// A file layer under SQLite that fails chosen file operations, for tests: registered as
// the default layer while a FaultyFiles object lives, it hands every call to the layer it
// replaced, except the n-th open, read, write, sync or lock after Arm, which it fails with
// the error the caller picked (the one a full disk, a read-only file or a held lock gives).
// Sleeps return at once, so the library's busy retries take no time, and syncs that do not
// fail return at once too.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <array>
#include <string>

namespace velmora::test {

enum class FileOp { Open, Read, Write, Sync, Lock };
inline constexpr std::array<FileOp, 5> kFileOps = {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Sync,
                                                   FileOp::Lock};
const char* FileOpName(FileOp op);

struct Fault {
    FileOp op;
    int nth;             // 1 = the first such operation after Arm
    int error;           // what the failed call returns (SQLITE_FULL, SQLITE_BUSY, ...)
    bool sticky = false; // the n-th and every later one fail, until Disarm
};

class FaultyFiles {
  public:
    FaultyFiles();
    ~FaultyFiles();
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    void Arm(const Fault& fault); // counts from zero again
    void Disarm();                // counts on, fails nothing
    void ResetCounts();
    int Calls(FileOp op) const; // operations of that kind since Arm or ResetCounts
    int Failed() const;         // operations failed since Arm
};

} // namespace velmora::test
