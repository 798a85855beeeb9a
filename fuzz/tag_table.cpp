// The simulated host's tag table file as a process may find it: any bytes; a table of the
// right header and size whose slots hold anything; or a table with some bytes changed.
// A file that is no table is refused and left as it is; a table is read whole, names never
// longer than a name may be, and what is written reads back.
#include <cstring>
#include <filesystem>

#include "fuzz/bytes.h"
#include "fuzz/harness.h"
#include "fuzz/targets.h"
#include "tag_table.h"

namespace velmora::fuzz {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kSlotSize = 128;
constexpr size_t kFileSize = kHeaderSize + (hostsim::kInputTags + hostsim::kOutputTags) * kSlotSize;

// An empty table as the header comment of tag_table.h lays it out.
std::string EmptyTable() {
    std::string image(kFileSize, '\0');
    const uint32_t header[] = {0x53474154, 1, hostsim::kInputTags, hostsim::kOutputTags, kSlotSize, 1};
    std::memcpy(image.data(), header, sizeof header);
    return image;
}

void ReadEverything(const hostsim::TagTable& table) {
    for (auto kind : {hostsim::Kind::Input, hostsim::Kind::Output}) {
        const int32_t count = kind == hostsim::Kind::Input ? hostsim::kInputTags : hostsim::kOutputTags;
        for (int32_t i = -1; i <= count; ++i) {
            const bool inside = i >= 0 && i < count;
            const float value = table.Value(kind, i);
            const bool hasValue = table.HasValue(kind, i);
            const std::string name = table.Name(kind, i);
            const bool hasName = table.HasName(kind, i);
            VELMORA_FUZZ_CHECK(name.size() <= static_cast<size_t>(hostsim::kNameMax), "a name is too long");
            if (!inside)
                VELMORA_FUZZ_CHECK(value == 0.0f && !hasValue && name.empty() && !hasName,
                                   "a tag outside the table has contents");
        }
    }
    (void)table.AutoloaderRunning();
}

} // namespace

int TagTable(const uint8_t* data, size_t size) {
    const std::string& folder = ScratchProgramFolder();
    const std::string path = hostsim::TagTable::PathIn(folder);
    Bytes in(data, size);
    std::string image;
    switch (in.Pick(3)) {
    case 0: // any bytes
        image = in.Rest();
        break;
    case 1: { // the header of a table, slots from the input
        image = EmptyTable();
        const std::string slots = in.Rest();
        std::memcpy(image.data() + kHeaderSize, slots.data(),
                    std::min(slots.size(), kFileSize - kHeaderSize));
        break;
    }
    default: // an empty table with some bytes changed (header included)
        image = EmptyTable();
        while (in.Left() >= 4) {
            const size_t at = in.Raw<uint32_t>() % kFileSize;
            image[at] = static_cast<char>(in.Byte());
        }
        break;
    }
    WriteFile(path, image);

    std::string error;
    auto table = hostsim::TagTable::Open(folder, error);
    if (!table) {
        VELMORA_FUZZ_CHECK(!error.empty(), "a refused table gave no reason");
        VELMORA_FUZZ_CHECK(ReadFile(path) == image, "a refused file was changed");
    } else {
        ReadEverything(*table);
        // Writes read back, whatever the slot held before.
        Bytes choose(data, size);
        const auto kind = choose.Bool() ? hostsim::Kind::Output : hostsim::Kind::Input;
        const int32_t index = static_cast<int32_t>(choose.Raw<uint16_t>() % hostsim::kOutputTags) %
                              (kind == hostsim::Kind::Input ? hostsim::kInputTags : hostsim::kOutputTags);
        const std::string name = choose.Text(hostsim::kNameMax);
        VELMORA_FUZZ_CHECK(table->SetName(kind, index, name), "a name that fits was refused");
        VELMORA_FUZZ_CHECK(table->Name(kind, index) == name && table->HasName(kind, index),
                           "a name written does not read back");
        const float value = choose.Raw<float>();
        VELMORA_FUZZ_CHECK(table->SetValue(kind, index, value), "a value was refused");
        const float back = table->Value(kind, index);
        VELMORA_FUZZ_CHECK(std::memcmp(&back, &value, sizeof value) == 0 && table->HasValue(kind, index),
                           "a value written does not read back");
        VELMORA_FUZZ_CHECK(!table->SetName(kind, index, std::string(hostsim::kNameMax + 1, 'x')),
                           "a name too long was taken");
        VELMORA_FUZZ_CHECK(table->Name(kind, index) == name, "a refused name changed the tag");
        table->SetAutoloaderRunning(false);
        VELMORA_FUZZ_CHECK(!table->AutoloaderRunning(), "the autoloader stayed on");
        VELMORA_FUZZ_CHECK(table->IsFileOf(folder), "the table is not the folder's file");
    }
    table.reset();
    std::filesystem::remove(path);
    return 0;
}

} // namespace velmora::fuzz
