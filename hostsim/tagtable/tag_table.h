// The host's tag table: one value and one name per tag, shared by every process that maps
// the same file.
//
// File "tesstags.dat" in the host's store folder, little-endian 32-bit words:
//   header, 128 bytes: magic "TAGS", version 1, input tag count 1024, output tag count 2048,
//     slot size 128, autoloader word (0 stopped, 1 running), reserved words (0)
//   3072 slots of 128 bytes: the 1024 input tags by index, then the 2048 output tags:
//     value     float bits of the tag's value
//     valueSet  1 once a value was written
//     name      the published name: length (bits 0-7), buffer holding it (bit 8), name ever
//               set (bit 9), generation (bits 16-31), counted up by every name write
//     5 reserved words, then two name buffers of 32 bytes, then 32 reserved bytes
//
// Every change is one aligned 4-byte store, so a process that dies at any point leaves each
// word either old or new: a value is stored in one word; a new name goes into the buffer
// the name word does not point at and is published by storing the name word. Readers copy
// the published buffer and take the copy only if the name word did not change meanwhile, so
// they never see half a name. A slot never straddles a 512-byte boundary, so even a power
// loss writes a slot's sector whole or not at all. The file itself only ever appears
// complete: it is written under a temporary name, synced and then linked into place.
//
// Another process may still cut the file short or overwrite it (a shell redirection, a
// copy over it). Every access to the mapping is trapped (bus_trap.h): one that finds its
// page gone fails instead of ending the process, and marks the table damaged. An open
// table keeps the trap's handler installed; closing the last one puts back what was there.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bus_trap.h"

namespace hostsim {

inline constexpr int32_t kInputTags = 1024;  // input tags 1..1024
inline constexpr int32_t kOutputTags = 2048; // output tags 2001..4048
inline constexpr int32_t kFirstOutputTag = 2001;
inline constexpr int32_t kNameMax = 30; // bytes of a tag name
inline constexpr const char* kTableFileName = "tesstags.dat";

struct TagSlot; // the layout above, defined with the table code

enum class Kind : int32_t { Input = 0, Output = 1 };

struct TagRef {
    Kind kind;
    int32_t index; // zero-based within the kind
};

// The host's own tag number (1..1024, 2001..4048) as kind and index; nothing outside them.
std::optional<TagRef> TagFromNumber(long number);
long TagNumber(TagRef tag);

class TagTable {
  public:
    // Maps the table of the folder, writing a new empty one first when there is none.
    // nullptr with the reason in `error` when the folder or the file cannot be used, or when
    // the file is not a tag table of this layout (such a file is left as it is).
    static std::unique_ptr<TagTable> Open(const std::string& folder, std::string& error);
    // Puts a new empty table in place of whatever file is there, in one rename. Processes
    // that still map the old file keep seeing the old one.
    static bool Recreate(const std::string& folder, std::string& error);
    static std::string PathIn(const std::string& folder);
    static bool InRange(Kind kind, int32_t index);

    ~TagTable();
    TagTable(const TagTable&) = delete;
    TagTable& operator=(const TagTable&) = delete;

    // Out of range or damaged: reads give 0 / "" / false, writes return false and change
    // nothing (a write cut short by the file shrinking under it returns false as well).
    float Value(Kind kind, int32_t index) const;
    // The value, or nothing when the tag is out of range or its page is gone.
    std::optional<float> TryValue(Kind kind, int32_t index) const;
    bool HasValue(Kind kind, int32_t index) const;
    bool SetValue(Kind kind, int32_t index, float value);

    std::string Name(Kind kind, int32_t index) const;
    bool HasName(Kind kind, int32_t index) const;
    bool SetName(Kind kind, int32_t index, std::string_view name); // false as well when too long

    bool AutoloaderRunning() const;
    bool SetAutoloaderRunning(bool running);

    // Whether the table file of `folder` (the file at `path`) is still the file this
    // object maps: false once it was removed, or another table was put in its place
    // (Recreate), so a long-running process knows to open the table anew.
    bool IsFileOf(const std::string& folder) const;
    bool IsFileAt(const std::string& path) const;

    // True once an access found part of the file gone, or Intact() found it no longer a
    // table; every access fails from then on. Open the table anew.
    bool Damaged() const { return damaged_.load(std::memory_order_relaxed); }
    // Looks at the file itself: still a table's size, with a table's header. Marks the
    // table damaged when not.
    bool Intact() const;

  private:
    TagTable(int fd, unsigned char* base) : fd_(fd), base_(base) {}
    TagSlot* SlotAt(Kind kind, int32_t index) const;
    // Runs `access` on the mapping unless the table is damaged; false (and damaged from
    // then on) when the file no longer backs what it touched.
    template <class Access> bool Trapped(Access&& access) const;

    int fd_;
    unsigned char* base_;
    mutable std::atomic<bool> damaged_{false};
    // The SIGBUS handler stays installed while the file is mapped; put back after unmapping.
    TrapScope trap_;
};

// The shortest text that reads back as the same float: 20.9, not 20.899999618530273.
std::string ShortestText(float value);

} // namespace hostsim
