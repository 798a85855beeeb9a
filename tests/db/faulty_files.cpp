/*
 * Wraps SQLite's default file layer so that tests can make one chosen open, read, write, sync or
 * lock fail with an error they pick. The FaultyFiles constructor creates a single global State and
 * the destructor frees it. State holds the base layer, the wrapper's vfs and method tables, the
 * armed Fault and per-operation counters, and every callback reaches it through g_state. Open
 * places the base layer's file just after the wrapper's header in the same allocation. Each
 * counted call then passes through Injected before it is forwarded to the base file. Arm resets
 * the counters and sets the fault, and Disarm clears the fault while counting goes on.
 */
#include "tests/db/faulty_files.h"

#include <cstring>
#include <optional>
#include <stdexcept>

namespace velmora::test {

namespace {

// calls is indexed by the FileOp value, so its five slots follow the enum order Open, Read, Write,
// Sync, Lock. failed counts only the calls that Injected actually failed.
struct State {
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
    std::optional<Fault> fault;
    int calls[5] = {};
    int failed = 0;
};
// This is null while no FaultyFiles exists. Every callback dereferences it, so they may only run
// while the object lives.
State* g_state = nullptr;

// Our file: the base layer's file follows it in the same allocation.
struct File {
    sqlite3_file base;
    // this + 1 is the first byte past the header. The layer's szOsFile is sizeof(File) plus the
    // base size, so SQLite allocates room there for the base file.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* Of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

// Counts the operation; the error to fail it with, or SQLITE_OK.
int Injected(FileOp op) {
    State& s = *g_state;
    // A call is counted even when no fault is armed, or when the armed fault is for another
    // operation. With Fault{Write, nth = 3}, writes 1 and 2 pass, write 3 returns the error and
    // write 4 passes again. If sticky is set, writes 3, 4 and every later one fail.
    const int n = ++s.calls[static_cast<int>(op)];
    if (!s.fault || s.fault->op != op) return SQLITE_OK;
    if (n == s.fault->nth || (s.fault->sticky && n > s.fault->nth)) {
        ++s.failed;
        return s.fault->error;
    }
    return SQLITE_OK;
}

int Close(sqlite3_file* f) {
    // Close is neither counted nor failed, so the base file is always closed.
    return Of(f)->real()->pMethods->xClose(Of(f)->real());
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    if (const int rc = Injected(FileOp::Read)) return rc;
    return Of(f)->real()->pMethods->xRead(Of(f)->real(), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    if (const int rc = Injected(FileOp::Write)) return rc;
    return Of(f)->real()->pMethods->xWrite(Of(f)->real(), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
}
int Sync(sqlite3_file*, int) {
    // A sync that does not fail is not passed on: these tests are about the answers to a
    // failed call, not about what reaches the disk, and a real sync per call is slow.
    return Injected(FileOp::Sync);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size);
}
int Lock(sqlite3_file* f, int level) {
    if (const int rc = Injected(FileOp::Lock)) return rc;
    return Of(f)->real()->pMethods->xLock(Of(f)->real(), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xSectorSize(Of(f)->real());
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real());
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    // pMethods is cleared first so that, when the open fails, SQLite finds no methods and does not
    // call xClose on a half-made file.
    f->pMethods = nullptr;
    if (const int rc = Injected(FileOp::Open)) return rc;
    sqlite3_file* real = Of(f)->real();
    // The base layer's area is zeroed before its xOpen runs, so a base open that leaves fields
    // unset finds them cleared.
    std::memset(real, 0, static_cast<size_t>(g_state->base->szOsFile));
    const int rc = g_state->base->xOpen(g_state->base, name, real, flags, outFlags);
    // The wrapper's methods are installed only when the base file got methods of its own, so every
    // later forwarded call has a base method table to reach.
    if (real->pMethods != nullptr) f->pMethods = &g_state->methods;
    return rc;
}

sqlite3_vfs* Base() {
    return g_state->base;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return Base()->xDelete(Base(), name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return Base()->xAccess(Base(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return Base()->xFullPathname(Base(), name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return Base()->xDlOpen(Base(), name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    Base()->xDlError(Base(), size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return Base()->xDlSym(Base(), handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    Base()->xDlClose(Base(), handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return Base()->xRandomness(Base(), size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    // SQLite takes the return value as the time actually slept, so reporting the full amount ends
    // each wait at once.
    return microseconds; // "slept": a busy retry costs no time
}
int CurrentTime(sqlite3_vfs*, double* now) {
    return Base()->xCurrentTime(Base(), now);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return Base()->xGetLastError(Base(), size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return Base()->xCurrentTimeInt64(Base(), now);
}

} // namespace

const char* FileOpName(FileOp op) {
    // The order must match the FileOp enum, because the name is looked up by its numeric value.
    static const char* const names[] = {"open", "read", "write", "sync", "lock"};
    return names[static_cast<int>(op)];
}

FaultyFiles::FaultyFiles() {
    // All callbacks share one g_state, so a second object would overwrite the first one's state.
    if (g_state) throw std::logic_error("one FaultyFiles at a time");
    auto* s = new State;
    s->base = sqlite3_vfs_find(nullptr);
    if (!s->base) {
        delete s;
        throw std::runtime_error("no default file layer");
    }
    // Version 1 of the methods: no shared memory and no memory mapping, so every read and
    // write of the file comes through here.
    s->methods = {1,
                  &Close,
                  &Read,
                  &Write,
                  &Truncate,
                  &Sync,
                  &FileSize,
                  &Lock,
                  &Unlock,
                  &CheckReservedLock,
                  &FileControl,
                  &SectorSize,
                  &DeviceCharacteristics,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr};
    sqlite3_vfs& v = s->vfs;
    // Version 2 takes in xCurrentTimeInt64. The version 3 system-call hooks stay zero from the
    // value-initialised vfs.
    v.iVersion = 2;
    v.szOsFile = static_cast<int>(sizeof(File)) + s->base->szOsFile;
    v.mxPathname = s->base->mxPathname;
    v.zName = "velmora-faulty-files";
    v.xOpen = &Open;
    v.xDelete = &Delete;
    v.xAccess = &Access;
    v.xFullPathname = &FullPathname;
    v.xDlOpen = &DlOpen;
    v.xDlError = &DlError;
    v.xDlSym = &DlSym;
    v.xDlClose = &DlClose;
    v.xRandomness = &Randomness;
    v.xSleep = &Sleep;
    v.xCurrentTime = &CurrentTime;
    v.xGetLastError = &GetLastError;
    v.xCurrentTimeInt64 = &CurrentTimeInt64;
    // g_state is set before registering because connections may call Open once the layer is the
    // default. It is cleared again if registration fails.
    g_state = s;
    // The second argument 1 makes this the default layer, so connections that name no vfs use it.
    if (sqlite3_vfs_register(&s->vfs, 1) != SQLITE_OK) {
        g_state = nullptr;
        delete s;
        throw std::runtime_error("cannot register the faulty file layer");
    }
}

FaultyFiles::~FaultyFiles() {
    sqlite3_vfs_unregister(&g_state->vfs);
    // Unregistering the wrapper alone would not reliably restore the old default, so the base
    // layer is registered as the default again.
    sqlite3_vfs_register(g_state->base, 1); // the default again
    delete g_state;
    g_state = nullptr;
}

void FaultyFiles::Arm(const Fault& fault) {
    // Counts restart here, so nth is measured from this Arm call.
    ResetCounts();
    g_state->fault = fault;
}

void FaultyFiles::Disarm() {
    // Counters are kept, so Calls still reports the operations made before and after disarming.
    g_state->fault.reset();
}

void FaultyFiles::ResetCounts() {
    for (int& c : g_state->calls)
        c = 0;
    g_state->failed = 0;
}

int FaultyFiles::Calls(FileOp op) const {
    return g_state->calls[static_cast<int>(op)];
}

int FaultyFiles::Failed() const {
    return g_state->failed;
}

} // namespace velmora::test
