#include "bus_trap.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <sched.h>

namespace hostsim {

namespace {

// More threads than this inside a table access at once wait for a slot.
constexpr int kSlots = 32;
detail::TrapSlot gSlots[kSlots];

std::mutex gScopeLock;
int gScopeDepth = 0;           // under gScopeLock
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

} // namespace

TrapScope::TrapScope() {
    const std::lock_guard<std::mutex> lock(gScopeLock);
    if (gScopeDepth++ > 0) return;
    struct sigaction ours {};
    ours.sa_sigaction = OnBus;
    ours.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    ::sigaction(SIGBUS, &ours, &gPrevious);
}

TrapScope::~TrapScope() {
    const std::lock_guard<std::mutex> lock(gScopeLock);
    if (--gScopeDepth == 0) ::sigaction(SIGBUS, &gPrevious, nullptr);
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
