#include "bus_trap.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <dlfcn.h>
#include <sched.h>

namespace hostsim {

namespace {

// More threads than this inside a table access at once wait for a slot.
constexpr int kSlots = 32;
detail::TrapSlot gSlots[kSlots];

std::mutex gScopeLock;
int gScopeDepth = 0;           // under gScopeLock
bool gInstalled = false;       // under gScopeLock: ours went in and was not taken out
struct sigaction gPrevious {}; // what was installed before; read by the handler while installed

void HandOn(int signal, siginfo_t* info, void* context) {
    const bool fault = info && info->si_code > 0; // raised by the kernel for an access
    if (gPrevious.sa_flags & SA_SIGINFO) {
        if (gPrevious.sa_sigaction) {
            gPrevious.sa_sigaction(signal, info, context);
            return;
        }
    } else if (gPrevious.sa_handler == SIG_IGN) {
        if (!fault) return;
    } else if (gPrevious.sa_handler != SIG_DFL) {
        gPrevious.sa_handler(signal);
        return;
    }
    // The default action: end the process with SIGBUS. A fault does so when the access is
    // retried on return; a sent signal is raised again (SA_NODEFER lets it through now).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    if (!fault) ::raise(SIGBUS);
}

void OnBus(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const auto* address = static_cast<const char*>(info ? info->si_addr : nullptr);
    if (info && info->si_code > 0) {
        const pthread_t self = ::pthread_self();
        for (detail::TrapSlot& slot : gSlots) {
            if (!slot.armed.load(std::memory_order_acquire) ||
                !::pthread_equal(slot.owner.load(std::memory_order_relaxed), self))
                continue;
            const char* low = slot.low.load(std::memory_order_relaxed);
            const char* high = slot.high.load(std::memory_order_relaxed);
            if (address < low || address >= high) continue;
            slot.armed.store(false, std::memory_order_relaxed);
            errno = savedErrno;
            ::siglongjmp(*slot.jump.load(std::memory_order_relaxed), 1);
        }
    }
    errno = savedErrno;
    HandOn(signal, info, context);
}

bool IsOurs(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == OnBus;
}

// Keeps the object holding `handler`'s code loaded for the rest of the process, unless it
// is this one: ours will hand on to it for as long as ours may run.
void PinObjectOf(const struct sigaction& handler) {
    void* code = (handler.sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(handler.sa_sigaction)
                                                 : reinterpret_cast<void*>(handler.sa_handler);
    if (handler.sa_handler == SIG_DFL || handler.sa_handler == SIG_IGN || !code) return;
    Dl_info theirs{}, ours{};
    if (::dladdr(code, &theirs) == 0 || !theirs.dli_fname || !theirs.dli_fname[0]) return;
    if (::dladdr(reinterpret_cast<void*>(&OnBus), &ours) != 0 && ours.dli_fbase == theirs.dli_fbase) return;
    // The flag stays when the handle is closed again; only the reference goes.
    if (void* handle = ::dlopen(theirs.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(handle);
}

} // namespace

TrapScope::TrapScope() {
    const std::lock_guard<std::mutex> lock(gScopeLock);
    if (gScopeDepth++ > 0 || gInstalled) return;
    struct sigaction found {};
    ::sigaction(SIGBUS, nullptr, &found);
    // Somebody put back a copy of ours they had kept: it hands on to what ours still holds,
    // and taking itself as the one to hand on to would make it loop.
    if (IsOurs(found)) {
        gInstalled = true;
        return;
    }
    PinObjectOf(found);
    gPrevious = found; // ours is not reachable yet, so nobody reads this meanwhile
    struct sigaction ours {};
    ours.sa_sigaction = OnBus;
    ours.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    gInstalled = ::sigaction(SIGBUS, &ours, nullptr) == 0;
}

TrapScope::~TrapScope() {
    const std::lock_guard<std::mutex> lock(gScopeLock);
    if (--gScopeDepth > 0 || !gInstalled) return;
    struct sigaction now {};
    if (::sigaction(SIGBUS, nullptr, &now) != 0 || !IsOurs(now)) return; // a newer one may hand on to ours
    gInstalled = ::sigaction(SIGBUS, &gPrevious, nullptr) != 0;
}

namespace detail {

ArmedRegion::ArmedRegion(const void* base, size_t size) : slot_(nullptr) {
    for (;;) {
        for (TrapSlot& slot : gSlots) {
            if (!slot.claimed.exchange(true, std::memory_order_acquire)) {
                slot_ = &slot;
                break;
            }
        }
        if (slot_) break;
        ::sched_yield();
    }
    slot_->owner.store(::pthread_self(), std::memory_order_relaxed);
    slot_->low.store(static_cast<const char*>(base), std::memory_order_relaxed);
    slot_->high.store(static_cast<const char*>(base) + size, std::memory_order_relaxed);
    slot_->jump.store(&jump, std::memory_order_relaxed);
}

ArmedRegion::~ArmedRegion() {
    Disarm();
    slot_->claimed.store(false, std::memory_order_release);
}

void ArmedRegion::Arm() {
    slot_->armed.store(true, std::memory_order_release);
    // The accesses that follow stay after the arming, as the handler sees this thread.
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ArmedRegion::Disarm() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot_->armed.store(false, std::memory_order_release);
}

} // namespace detail

} // namespace hostsim
