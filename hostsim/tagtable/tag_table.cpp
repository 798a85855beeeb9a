/*
 * Implements the shared table on a MAP_SHARED mapping of one fixed-size file. Open maps the file
 * only when its size is exact, and keeps it only after a trapped copy of the header matches this
 * layout; a missing file is first written whole by PutNewTable. Each read or write finds its slot
 * through SlotAt and runs through Trapped, whose first failure marks the table damaged for good.
 * Values are single words. Names switch between two buffers under one name word, and writers of
 * names take turns by flock on the descriptor. IsFileAt and Intact let a long-running caller
 * notice a replaced or changed file.
 */
#include "tag_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bus_trap.h"

namespace hostsim {

namespace {

constexpr uint32_t kMagic = 0x53474154; // "TAGS" read as bytes
constexpr uint32_t kVersion = 1;
constexpr uint32_t kNameSet = 1u << 9;

// Six words and 26 reserved words make 32 words, 128 bytes, as the assertion below requires.
struct Header {
    uint32_t magic, version, inputTags, outputTags, slotSize, autoloader;
    uint32_t reserved[26];
};

} // namespace

// 3 + 5 + 16 + 8 words give 128 bytes. Since the header is also 128 bytes, every slot starts at a
// multiple of 128 and stays inside one 512-byte sector.
struct TagSlot {
    uint32_t value;
    uint32_t valueSet;
    uint32_t name;
    uint32_t reserved0[5];
    uint32_t text[2][8];
    uint32_t reserved1[8];
};

namespace {

constexpr size_t kSlots = kInputTags + kOutputTags;
// 128 + 3072 * 128 = 393344 bytes. Open maps a file only at exactly this size.
constexpr size_t kFileSize = sizeof(Header) + kSlots * sizeof(TagSlot);
static_assert(sizeof(Header) == 128 && sizeof(TagSlot) == 128);
// Lock-free atomics keep no lock in the process, so their operations work on words that several
// processes map.
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free, "shared words need lock-free atomics");

// Works through a const reference, which std::atomic_ref<uint32_t> cannot take. Its acquire pairs
// with the release in Store.
uint32_t Load(const uint32_t& word) {
    return __atomic_load_n(&word, __ATOMIC_ACQUIRE);
}
void Store(uint32_t& word, uint32_t value) {
    std::atomic_ref<uint32_t>(word).store(value, std::memory_order_release);
}

// Every field must match exactly, so another layout or byte order is refused. The autoloader word
// and the reserved words are not checked.
bool IsTableHeader(const Header& h) {
    return h.magic == kMagic && h.version == kVersion && h.inputTags == kInputTags &&
           h.outputTags == kOutputTags && h.slotSize == sizeof(TagSlot);
}

// The mapped header's words; false when the file no longer backs them.
bool CopyHeader(const TrapScope& trap, const void* base, Header& copy) {
    // Copies the 32 header words one atomic load at a time. The file may have shrunk since it was
    // last looked at, so the copy is trapped like any other access.
    return RunTrapped(trap, base, kFileSize, [&] {
        const auto* words = static_cast<const uint32_t*>(base);
        auto* into = reinterpret_cast<uint32_t*>(&copy);
        for (size_t i = 0; i < sizeof(Header) / sizeof(uint32_t); ++i)
            into[i] = Load(words[i]);
    });
}

std::string Failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, since retrying it could loop forever.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes a complete empty table under a temporary name and moves it into place: linked
// when it must not replace a table another process has just put there, renamed over
// whatever is there otherwise. No process ever opens a part-written table.
bool PutNewTable(const std::string& folder, bool replace, std::string& error) {
    // The process id plus a per-process counter make the temporary name unique across processes
    // and threads, so two creators never write the same file.
    static std::atomic<unsigned> serial{0};
    const std::string path = TagTable::PathIn(folder);
    const std::string temp =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".tmp";

    std::vector<unsigned char> image(kFileSize, 0);
    // A new table has its autoloader word at 1 and every slot zero: no value and no name set.
    const Header header{kMagic, kVersion, kInputTags, kOutputTags, sizeof(TagSlot), 1, {}};
    std::memcpy(image.data(), &header, sizeof header);

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Failure("cannot create", temp);
        return false;
    }
    // The data is synced before a name points at it, so a crash cannot leave a placed but
    // unwritten table.
    const bool written = WriteAll(fd, image.data(), image.size()) && ::fsync(fd) == 0;
    // Failure reads errno here, before close can change it.
    if (!written) error = Failure("cannot write", temp);
    ::close(fd);
    bool placed = false;
    if (written) {
        // rename replaces in one step. link fails with EEXIST when another process placed its
        // table first, and that counts as placed because Open then opens whichever table is there.
        placed = replace ? ::rename(temp.c_str(), path.c_str()) == 0
                         : ::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST;
        if (!placed) error = Failure("cannot put in place", path);
    }
    // After link the temporary name is a second link to the same file and must go; after a
    // successful rename it no longer exists.
    if (!replace || !placed) ::unlink(temp.c_str());
    if (placed) {
        // Syncing the folder makes the new entry itself durable. Failures here are ignored,
        // because the table is already in place.
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return placed;
}

} // namespace

// 1 gives Input 0, 1024 gives Input 1023, 2001 gives Output 0 and 4048 gives Output 2047; 0 and
// 1025..2000 give nullopt.
std::optional<TagRef> TagFromNumber(long number) {
    if (number >= 1 && number <= kInputTags) return TagRef{Kind::Input, static_cast<int32_t>(number - 1)};
    if (number >= kFirstOutputTag && number < kFirstOutputTag + kOutputTags)
        return TagRef{Kind::Output, static_cast<int32_t>(number - kFirstOutputTag)};
    return std::nullopt;
}

long TagNumber(TagRef tag) {
    return tag.kind == Kind::Input ? tag.index + 1L : tag.index + long{kFirstOutputTag};
}

std::string TagTable::PathIn(const std::string& folder) {
    return folder + "/" + kTableFileName;
}

bool TagTable::InRange(Kind kind, int32_t index) {
    return index >= 0 && index < (kind == Kind::Input ? kInputTags : kOutputTags);
}

std::unique_ptr<TagTable> TagTable::Open(const std::string& folder, std::string& error) {
    struct stat st {};
    // An empty folder would turn PathIn into "/tesstags.dat" at the root, so it is refused first.
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "no folder " + (folder.empty() ? std::string("(none given)") : folder);
        return nullptr;
    }
    const std::string path = PathIn(folder);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // Only a missing file is created; any other open error is reported. The second open takes
    // whatever table is then in place, possibly another process's.
    if (fd < 0 && errno == ENOENT) {
        if (!PutNewTable(folder, false, error)) return nullptr;
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) {
        error = Failure("cannot open", path);
        return nullptr;
    }
    void* map = MAP_FAILED;
    // A shorter file would fault on access and a longer one is not this layout, so only the exact
    // size is mapped.
    if (::fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) == kFileSize)
        map = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
        // The table owns the mapping and the file from here on, and traps its accesses.
        std::unique_ptr<TagTable> table(new TagTable(fd, static_cast<unsigned char*>(map)));
        Header header{};
        // On a bad header the table is destroyed on return, which unmaps and closes the file. The
        // file on disk is left unchanged.
        if (CopyHeader(table->trap_, map, header) && IsTableHeader(header)) return table;
    } else {
        ::close(fd);
    }
    error = path + " is not a tag table of this host (wrong size or header)";
    return nullptr;
}

bool TagTable::Recreate(const std::string& folder, std::string& error) {
    return PutNewTable(folder, true, error);
}

TagTable::~TagTable() {
    ::munmap(base_, kFileSize);
    ::close(fd_);
}

TagSlot* TagTable::SlotAt(Kind kind, int32_t index) const {
    if (!InRange(kind, index)) return nullptr;
    // Input index i is slot i and output index j is slot 1024 + j; output index 0 lies at 128 +
    // 1024 * 128 = 131200 bytes.
    const size_t slot = (kind == Kind::Input ? 0 : size_t{kInputTags}) + static_cast<size_t>(index);
    return reinterpret_cast<TagSlot*>(base_ + sizeof(Header) + slot * sizeof(TagSlot));
}

template <class Access> bool TagTable::Trapped(Access&& access) const {
    // Once damaged, no access touches the mapping again. The flag is never cleared, so only a new
    // Open recovers.
    if (Damaged()) return false;
    if (RunTrapped(trap_, base_, kFileSize, access)) return true;
    damaged_.store(true, std::memory_order_relaxed);
    return false;
}

float TagTable::Value(Kind kind, int32_t index) const {
    // A tag that was never written also reads as 0; TryValue and HasValue tell the cases apart.
    return TryValue(kind, index).value_or(0.0f);
}

std::optional<float> TagTable::TryValue(Kind kind, int32_t index) const {
    const TagSlot* s = SlotAt(kind, index);
    uint32_t bits = 0;
    if (!s || !Trapped([&] { bits = Load(s->value); })) return std::nullopt;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool TagTable::HasValue(Kind kind, int32_t index) const {
    const TagSlot* s = SlotAt(kind, index);
    uint32_t set = 0;
    return s && Trapped([&] { set = Load(s->valueSet); }) && set != 0;
}

bool TagTable::SetValue(Kind kind, int32_t index, float value) {
    TagSlot* s = SlotAt(kind, index);
    if (!s) return false;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The value is stored before the mark. The mark is read first, so a mark that is already set
    // is not written again.
    return Trapped([&] {
        Store(s->value, bits);
        // The value is readable from here on; only the listing waits for the mark.
        if (Load(s->valueSet) == 0) Store(s->valueSet, 1);
    });
}

std::string TagTable::Name(Kind kind, int32_t index) const {
    const TagSlot* s = SlotAt(kind, index);
    if (!s) return {};
    uint32_t word = 0;
    uint32_t text[8] = {};
    bool torn = false;
    // Repeats until a copy was taken while the name word stayed the same. Every SetName raises the
    // generation, so even a writer that refilled this same buffer changes the word.
    do {
        const bool read = Trapped([&] {
            word = Load(s->name);
            for (int i = 0; i < 8; ++i)
                text[i] = __atomic_load_n(&s->text[(word >> 8) & 1][i], __ATOMIC_RELAXED);
            // Orders the buffer loads before the name word is read again.
            __atomic_thread_fence(__ATOMIC_ACQUIRE);
            // A writer that reused this buffer meanwhile has published another word first.
            torn = __atomic_load_n(&s->name, __ATOMIC_RELAXED) != word;
        });
        // A damaged table reads as an empty name, the same as a tag never named.
        if (!read) return {};
    } while (torn);
    // Word 0x00010205 means generation 1, name set, buffer 0 and length 5. The cap at 30 keeps a
    // corrupt length from reading past the 32-byte copy.
    const size_t length = std::min<size_t>(word & 0xFF, kNameMax);
    return std::string(reinterpret_cast<const char*>(text), length);
}

bool TagTable::HasName(Kind kind, int32_t index) const {
    const TagSlot* s = SlotAt(kind, index);
    uint32_t word = 0;
    // The set bit separates a name set to "" from one never set.
    return s && Trapped([&] { word = Load(s->name); }) && (word & kNameSet) != 0;
}

bool TagTable::SetName(Kind kind, int32_t index, std::string_view name) {
    TagSlot* s = SlotAt(kind, index);
    if (!s || name.size() > static_cast<size_t>(kNameMax)) return false;
    uint32_t text[8] = {};
    // text starts zeroed, so the bytes after the name in the buffer are zero.
    std::memcpy(text, name.data(), name.size());

    // Writers of names take turns (a dead writer's lock goes with it); readers never wait.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    // The lock is held across the trapped access and released even when the access failed.
    const bool written = Trapped([&] {
        const uint32_t word = Load(s->name);
        const uint32_t spare = ((word >> 8) & 1) ^ 1;
        __atomic_thread_fence(__ATOMIC_RELEASE); // a reader that sees these bytes sees the word above
        for (int i = 0; i < 8; ++i)
            __atomic_store_n(&s->text[spare][i], text[i], __ATOMIC_RELAXED);
        // From word 0x00010205, writing "pump" uses spare buffer 1 and generation 2, giving
        // 0x00020304. A generation of 0xFFFF wraps to 0.
        const uint32_t generation = ((word >> 16) + 1) & 0xFFFF;
        Store(s->name, generation << 16 | kNameSet | spare << 8 | static_cast<uint32_t>(name.size()));
    });
    ::flock(fd_, LOCK_UN);
    return written;
}

bool TagTable::AutoloaderRunning() const {
    uint32_t running = 0;
    return Trapped([&] { running = Load(reinterpret_cast<const Header*>(base_)->autoloader); }) &&
           running != 0;
}

bool TagTable::SetAutoloaderRunning(bool running) {
    return Trapped([&] { Store(reinterpret_cast<Header*>(base_)->autoloader, running ? 1 : 0); });
}

bool TagTable::IsFileOf(const std::string& folder) const {
    return IsFileAt(PathIn(folder));
}

// The same device and inode mean the same file. It is false when the path is gone or either stat
// fails.
bool TagTable::IsFileAt(const std::string& path) const {
    struct stat mapped {
    }, named{};
    return ::fstat(fd_, &mapped) == 0 && ::stat(path.c_str(), &named) == 0 && mapped.st_dev == named.st_dev &&
           mapped.st_ino == named.st_ino;
}

bool TagTable::Intact() const {
    struct stat st {};
    Header header{};
    // The fstat size catches a file cut short and the header check catches a file overwritten with
    // other content; either failure latches damaged.
    const bool intact = !Damaged() && ::fstat(fd_, &st) == 0 &&
                        static_cast<size_t>(st.st_size) == kFileSize && CopyHeader(trap_, base_, header) &&
                        IsTableHeader(header);
    if (!intact) damaged_.store(true, std::memory_order_relaxed);
    return intact;
}

std::string ShortestText(float value) {
    char text[32];
    // to_chars without a precision writes the shortest text that reads back as the same float, and
    // 32 characters hold any float.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace hostsim
