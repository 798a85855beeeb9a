// Hooks into the database seam for tests and benchmarks only; the program never includes
// this header.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace velmora::dao_testing {

// Pretend the library has no encryption (restored with false).
void PretendNoCipher(bool on);
// Called after every successful Update (nullptr removes it); lets a test stop a process
// at a chosen point of a store.
void SetAfterUpdateHook(std::function<void()> hook);
// New files take one fixed salt instead of a random one (restored with false): a fuzz run
// that makes thousands of files derives their key once, and repeats exactly.
void FixedSaltForNewFiles(bool on);
// How many times a password was run through the key derivation in this process.
int64_t KeyDerivations();
// Forget the derived keys (as at program start).
void ClearKeyCache();
// How long connections opened from now on wait for a lock before they report the file as
// locked; returns the previous bound.
std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait);

} // namespace velmora::dao_testing
