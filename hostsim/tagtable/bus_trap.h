// Reading or writing a shared file mapping whose file another process shrank raises SIGBUS,
// which would end whatever process has the tag library loaded. No check beforehand can
// rule it out: the file may be cut between the check and the access. So every access to
// the table's mapping runs trapped: a SIGBUS that hits the armed region on the thread that
// armed it abandons the access (siglongjmp back to RunTrapped, which returns false) instead
// of ending the process.
//
// The handler is installed only while some thread is inside a TrapScope (every RunTrapped
// holds one; a caller making many accesses may hold one around them all so the handler is
// installed once) and the handler that was there before is put back when the last scope
// ends. So the library leaves the process's handlers as it found them between calls, can
// be unloaded at any time, and a handler the program installs itself is never lost. A
// SIGBUS that is not ours (another address, another thread, a signal sent with kill) goes
// to that previous handler, or ends the process as it would have without us.
//
// Why this is sound:
//   - the handler only jumps out of an access to mapped table words that runs on its own
//     thread; such an access holds no lock, allocates nothing and has no destructor to skip
//     (RunTrapped's `access` must keep to that: plain loads and stores of the mapping into
//     locals or caller-owned plain buffers);
//   - the handler is installed with SA_NODEFER and an empty mask, so jumping out leaves the
//     thread's signal mask as it was and sigsetjmp need not save it (no system call per
//     access);
//   - armed regions live in a fixed table of slots, not in thread-local storage, whose
//     first touch in a thread of a loaded library may allocate and so is no place for a
//     signal handler; a slot is claimed with an atomic exchange and published by its
//     `armed` flag last, so a handler on another thread never acts on a half-filled slot.
// A thread that blocks SIGBUS itself cannot be helped: the kernel ends a process whose
// fault signal is blocked.
#pragma once

#include <atomic>
#include <csetjmp>
#include <cstddef>

#include <pthread.h>

namespace hostsim {

class TrapScope {
  public:
    TrapScope();
    ~TrapScope();
    TrapScope(const TrapScope&) = delete;
    TrapScope& operator=(const TrapScope&) = delete;
};

namespace detail {

// One armed region of one thread.
struct TrapSlot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    std::atomic<pthread_t> owner{};
    std::atomic<const char*> low{nullptr}, high{nullptr};
    std::atomic<sigjmp_buf*> jump{nullptr};
};

class ArmedRegion {
  public:
    ArmedRegion(const void* base, size_t size); // claims a slot, not yet armed
    ~ArmedRegion();                             // disarms and frees the slot
    ArmedRegion(const ArmedRegion&) = delete;
    ArmedRegion& operator=(const ArmedRegion&) = delete;

    void Arm();
    void Disarm();
    sigjmp_buf jump;

  private:
    TrapScope scope_;
    TrapSlot* slot_;
};

} // namespace detail

// Runs `access` on the mapping [base, base + size); false when it touched a page there that
// the file no longer backs (it was abandoned midway), true when it ran through. Not nested.
template <class Access> bool RunTrapped(const void* base, size_t size, Access&& access) {
    detail::ArmedRegion region(base, size);
    if (sigsetjmp(region.jump, 0) != 0) return false;
    region.Arm();
    access();
    region.Disarm();
    return true;
}

} // namespace hostsim
