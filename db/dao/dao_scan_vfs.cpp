// A file layer for reading a whole file once (the seal check): the library reads a page at
// a time, one system call each, which on a file of millions of pages costs more than the
// reading itself; this layer reads the main database file in large pieces and hands the
// pages out of them. Everything else goes to the library's own file layer unchanged.
//
// A piece is kept only while the connection holds a lock on the file (nobody can write it
// meanwhile) and is dropped when the lock is let go or the file is written through it.
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "db/dao/dao_internal.h"

namespace velmora::dao_internal {

namespace {

constexpr int kPiece = 256 * 1024;

struct ScanFile {
    sqlite3_file base;
    sqlite3_file* real; // the library's file, in the same allocation after this one
    char* piece;        // main database file only
    sqlite3_int64 pieceAt;
    int pieceLen;
    int lock;
};

sqlite3_vfs* g_real = nullptr;

ScanFile* F(sqlite3_file* f) {
    return reinterpret_cast<ScanFile*>(f);
}
void Drop(ScanFile* f) {
    f->pieceLen = 0;
}

int Close(sqlite3_file* f) {
    ScanFile* s = F(f);
    const int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
    delete[] s->piece;
    s->piece = nullptr;
    return rc;
}

int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    ScanFile* s = F(f);
    sqlite3_file* r = s->real;
    if (!s->piece || s->lock < SQLITE_LOCK_SHARED || amount > kPiece)
        return r->pMethods->xRead(r, out, amount, offset);
    if (!(s->pieceLen > 0 && offset >= s->pieceAt && offset + amount <= s->pieceAt + s->pieceLen)) {
        Drop(s);
        sqlite3_int64 size = 0;
        int rc = r->pMethods->xFileSize(r, &size);
        if (rc != SQLITE_OK) return rc;
        const sqlite3_int64 at = offset - offset % kPiece;
        const auto len = static_cast<int>(std::min<sqlite3_int64>(kPiece, size - at));
        if (len <= 0 || offset + amount > at + len) return r->pMethods->xRead(r, out, amount, offset);
        rc = r->pMethods->xRead(r, s->piece, len, at);
        if (rc != SQLITE_OK) return r->pMethods->xRead(r, out, amount, offset); // as the library meets it
        s->pieceAt = at;
        s->pieceLen = len;
    }
    std::memcpy(out, s->piece + (offset - s->pieceAt), static_cast<size_t>(amount));
    return SQLITE_OK;
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    Drop(F(f));
    return F(f)->real->pMethods->xWrite(F(f)->real, data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    Drop(F(f));
    return F(f)->real->pMethods->xTruncate(F(f)->real, size);
}
int Sync(sqlite3_file* f, int flags) {
    return F(f)->real->pMethods->xSync(F(f)->real, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return F(f)->real->pMethods->xFileSize(F(f)->real, size);
}
int Lock(sqlite3_file* f, int level) {
    ScanFile* s = F(f);
    const int rc = s->real->pMethods->xLock(s->real, level);
    if (rc == SQLITE_OK) s->lock = std::max(s->lock, level);
    return rc;
}
int Unlock(sqlite3_file* f, int level) {
    ScanFile* s = F(f);
    if (level < SQLITE_LOCK_SHARED) Drop(s);
    const int rc = s->real->pMethods->xUnlock(s->real, level);
    s->lock = std::min(s->lock, level);
    if (rc != SQLITE_OK) {
        Drop(s);
        s->lock = SQLITE_LOCK_NONE; // not sure what is held: read past the pieces
    }
    return rc;
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return F(f)->real->pMethods->xCheckReservedLock(F(f)->real, out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return F(f)->real->pMethods->xFileControl(F(f)->real, op, arg);
}
int SectorSize(sqlite3_file* f) {
    return F(f)->real->pMethods->xSectorSize(F(f)->real);
}
int DeviceCharacteristics(sqlite3_file* f) {
    return F(f)->real->pMethods->xDeviceCharacteristics(F(f)->real);
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return F(f)->real->pMethods->xShmMap(F(f)->real, page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return F(f)->real->pMethods->xShmLock(F(f)->real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    F(f)->real->pMethods->xShmBarrier(F(f)->real);
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return F(f)->real->pMethods->xShmUnmap(F(f)->real, deleteFlag);
}

const sqlite3_io_methods kMethods = {
    2,      Close,    Read,       Write,   Truncate,          Sync,    FileSize, Lock, Unlock, CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr,
};
// For a file of the library's that has no shared memory either.
const sqlite3_io_methods kMethodsWithoutShm = {
    1,      Close,    Read,       Write,   Truncate,          Sync,    FileSize, Lock, Unlock, CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    ScanFile* s = F(f);
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    s->piece = nullptr;
    s->pieceAt = 0;
    s->pieceLen = 0;
    s->lock = SQLITE_LOCK_NONE;
    s->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, s->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (flags & SQLITE_OPEN_MAIN_DB) s->piece = new (std::nothrow) char[kPiece];
    s->base.pMethods = s->real->pMethods && s->real->pMethods->iVersion >= 2 ? &kMethods : &kMethodsWithoutShm;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_real->xDelete(g_real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
    g_real->xDlError(g_real, n, out);
}
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return g_real->xDlSym(g_real, h, sym);
}
void DlClose(sqlite3_vfs*, void* h) {
    g_real->xDlClose(g_real, h);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return g_real->xRandomness(g_real, n, out);
}
int Sleep(sqlite3_vfs*, int us) {
    return g_real->xSleep(g_real, us);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

sqlite3_vfs g_scan;

} // namespace

const char* ScanVfsName() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // The operating system's own layer by name, not whatever is the default at the first
        // call: a layer registered as the default for a while (a test's fault injection) may
        // be gone by the next check, and this one would be left pointing at it.
        g_real = sqlite3_vfs_find("unix");
        if (!g_real) g_real = sqlite3_vfs_find(nullptr);
        if (!g_real || g_real->iVersion < 2 || !g_real->xCurrentTimeInt64) return;
        g_scan = sqlite3_vfs{};
        g_scan.iVersion = 2;
        g_scan.szOsFile = static_cast<int>(sizeof(ScanFile)) + g_real->szOsFile;
        g_scan.mxPathname = g_real->mxPathname;
        g_scan.zName = "velmora-scan";
        g_scan.xOpen = Open;
        g_scan.xDelete = Delete;
        g_scan.xAccess = Access;
        g_scan.xFullPathname = FullPathname;
        g_scan.xDlOpen = DlOpen;
        g_scan.xDlError = DlError;
        g_scan.xDlSym = DlSym;
        g_scan.xDlClose = DlClose;
        g_scan.xRandomness = Randomness;
        g_scan.xSleep = Sleep;
        g_scan.xCurrentTime = CurrentTime;
        g_scan.xGetLastError = GetLastError;
        g_scan.xCurrentTimeInt64 = CurrentTimeInt64;
        ok = sqlite3_vfs_register(&g_scan, 0) == SQLITE_OK;
    });
    return ok ? g_scan.zName : nullptr;
}

} // namespace velmora::dao_internal
