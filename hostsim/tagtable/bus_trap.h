// Reading or writing a shared file mapping whose file another process shrank raises SIGBUS,
// which would end whatever process has the tag library loaded. No check beforehand can
// rule it out: the file may be cut between the check and the access. So every access to
// the table's mapping runs trapped: a SIGBUS that hits the armed region on the thread that
// armed it abandons the access (siglongjmp back to RunTrapped, which returns false) instead
// of ending the process.
//
// The handler is installed while some TrapScope of this copy of the code exists: every
// open table holds one for as long as it maps its file, so an access costs no system call,
// only claiming a slot and a sigsetjmp that does not save the signal mask. RunTrapped
// takes the scope as a parameter so no access can run without the handler in place. When
// the last scope ends (the table is closed; a library holding its table in a static closes
// it when it is unloaded) the handler that was there before is put back, so a library that
// has no table open leaves the process's handlers as it found them and can be unloaded.
// A SIGBUS that is not ours (another address, another thread, a signal sent with kill)
// goes to that previous handler, or ends the process as it would have without us.
//
// Handlers chain, and more than one copy of this code may be loaded at once (a tag library
// from each of two host folders; a program linking the table code that loads the library
// too). Each copy has its own handler and its own slots, and hands on to what it found:
//   - Installing: the handler found is read first and kept as the one to hand on to. When
//     its code lies in another loaded object, that object is pinned (dlopen with
//     RTLD_NOLOAD | RTLD_NODELETE) before ours goes in: we will call into it for as long as
//     our handler may run, and whoever unloads it cannot know that. An object never pins
//     itself, so a copy that is alone in the process (the usual case) is really unloaded
//     when its user unloads it.
//   - Putting back: only when ours is still the installed handler (asked with sigaction
//     first). When another was installed after ours, it may hand on to ours; putting ours
//     back over it would drop it and, if ours then went away, leave it a dangling pointer.
//     So ours stays in that chain, with what it hands on to unchanged, and counts as
//     installed: a later first scope of this copy does not install it again (doing so
//     above a handler that hands on to ours would make the chain a loop), and the newer
//     handler puts ours back itself when it goes. A newer handler from another copy of
//     this code pinned ours when it went in, so ours stays loaded while it is called.
// A handler that is installed after ours and does not hand on to ours takes the table's
// accesses out of the trap until it is taken out again: no library can prevent that.
//
// Why jumping out of the handler is sound:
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

// Keeps this copy's SIGBUS handler installed for its lifetime (see above). Scopes nest and
// may live on any thread; the first installs, the last puts back.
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
    TrapSlot* slot_;
};

} // namespace detail

// Runs `access` on the mapping [base, base + size) while `installed` keeps the handler in
// place; false when it touched a page there that the file no longer backs (it was abandoned
// midway), true when it ran through. Not nested.
template <class Access>
bool RunTrapped(const TrapScope& installed, const void* base, size_t size, Access&& access) {
    (void)installed;
    detail::ArmedRegion region(base, size);
    if (sigsetjmp(region.jump, 0) != 0) return false;
    region.Arm();
    access();
    region.Disarm();
    return true;
}

} // namespace hostsim
