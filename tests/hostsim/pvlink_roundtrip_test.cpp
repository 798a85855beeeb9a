// The real pvlink.so in the test process and the real tessctl in another process share one
// tag table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <elf.h>

#include "host/pvlink_library.h"
#include "tests/hostsim/host_site.h"

namespace velmora::test {
namespace {

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Where the table lives: beside the library, or in a store folder named by win.ini (this
// profile also spells section and keys in other letter cases, with blanks and a trailing /).
class RoundTrip : public ::testing::TestWithParam<bool> {
  protected:
    RoundTrip() : site(GetParam()) {
        if (GetParam())
            site.WriteIni("[TessHost]\n Directory = " + site.host + "\nSTOREDIRECTORY = " + site.store +
                          "/\n");
    }
    HostSite site;
};

TEST_P(RoundTrip, ToolWritesLibraryReadsWhileMapped) {
    PvLink lib(site.Library());
    ASSERT_TRUE(lib.Loaded());
    EXPECT_EQ(lib.IsAutoloaderRunning(), 1); // a new table; the library now holds it mapped

    for (const auto& args : std::vector<std::vector<std::string>>{{"set", "17", "12.5"},
                                                                  {"set", "1024", "-0.25"},
                                                                  {"name", "17", "Gas A"},
                                                                  {"name", "2001", "Out one"},
                                                                  {"autoloader", "off"}}) {
        const ToolRun run = site.Tessctl(args);
        ASSERT_EQ(run.status, 0) << args[0] << ": " << run.err;
    }
    EXPECT_EQ(lib.GetTagReading(16), 12.5f);
    EXPECT_EQ(lib.GetTagReading(1023), -0.25f);
    EXPECT_EQ(lib.GetTagReading(15), 0.0f);
    EXPECT_EQ(lib.IsAutoloaderRunning(), 0);

    char input[20], output[30];
    EXPECT_EQ(lib.GetTagName(0, 16, input, sizeof input), 0);
    EXPECT_EQ(std::string(input, sizeof input), std::string("Gas A") + std::string(15, '\0'));
    EXPECT_EQ(lib.GetTagName(1, 0, output, sizeof output), 0);
    EXPECT_EQ(std::string(output, sizeof output), std::string("Out one") + std::string(23, '\0'));

    ASSERT_EQ(site.Tessctl({"autoloader", "on"}).status, 0);
    EXPECT_EQ(lib.IsAutoloaderRunning(), 1);

    EXPECT_TRUE(std::filesystem::exists(site.TablePath()));
    if (GetParam()) {
        EXPECT_FALSE(std::filesystem::exists(site.host + "/tesstags.dat"));
    }
}

TEST_P(RoundTrip, LibraryWritesToolReads) {
    PvLink lib(site.Library());
    EXPECT_EQ(lib.ReadInputModule(), 0);
    // No QApplication in this process: no dialog, the number stays.
    EXPECT_EQ(lib.DisplayTagNumberDlg(0, 1, 17, "Output Tag"), 17);
    EXPECT_EQ(lib.SetTagReading(0, 0.1f), 0);
    EXPECT_EQ(lib.SetTagOutputValue(2047, -7.5f, 0, 0), 0);
    EXPECT_EQ(lib.SetTagReading(200, 0.0f), 0); // a value of 0 still counts as set

    // Out of range: refused, and no neighbour takes the value.
    EXPECT_NE(lib.SetTagReading(1024, 99.0f), 0);
    EXPECT_NE(lib.SetTagReading(-1, 99.0f), 0);
    EXPECT_NE(lib.SetTagOutputValue(2048, 99.0f, 0, 0), 0);
    EXPECT_NE(lib.SetTagOutputValue(-1, 99.0f, 0, 0), 0);
    EXPECT_EQ(lib.GetTagReading(1024), 0.0f);
    EXPECT_EQ(lib.GetTagReading(-1), 0.0f);
    // ... and a tag that does not exist gives no reading at all, where a set 0 is a reading.
    float value = 5.0f;
    EXPECT_FALSE(lib.TryGetTagReading(1024, value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(lib.TryGetTagReading(-1, value));
    value = 5.0f;
    EXPECT_TRUE(lib.TryGetTagReading(200, value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(lib.TryGetTagReading(0, value));
    EXPECT_EQ(value, 0.1f);

    EXPECT_EQ(site.Tessctl({"get", "1"}).out, "0.1\n"); // shortest text of the float
    EXPECT_EQ(site.Tessctl({"get", "4048"}).out, "-7.5\n");
    EXPECT_EQ(site.Tessctl({"get", "2"}).out, "0\n");
    const ToolRun dump = site.Tessctl({"dump"});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, "1\t0.1\t\n201\t0\t\n4048\t-7.5\t\nautoloader\ton\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "SeparateStore" : "TableBesideLibrary";
                         });

TEST(Tessctl, BadInputChangesNothing) {
    HostSite site;
    ASSERT_EQ(site.Tessctl({"set", "5", "1.5"}).status, 0);
    ASSERT_EQ(site.Tessctl({"name", "5", "Gas"}).status, 0);
    const std::string before = HostSite::Contents(site.TablePath());
    ASSERT_FALSE(before.empty());

    const std::vector<std::vector<std::string>> cases = {
        {"set", "0", "2"},
        {"set", "1025", "2"},
        {"set", "2000", "2"},
        {"set", "4049", "2"},
        {"set", "-5", "2"},
        {"set", "5x", "2"},
        {"set", "", "2"},
        {"set", "5", "abc"},
        {"set", "5", "2x"},
        {"set", "5", ""},
        {"set", "5", " 2"},
        {"set", "5", "nan"},
        {"set", "5", "inf"},
        {"set", "5", "1e40"},
        {"set", "5"},
        {"set", "5", "2", "3"},
        {"get", "4049"},
        {"get"},
        {"name", "5", std::string(31, 'n')},
        {"name", "5", "a\tb"},
        {"name", "0", "x"},
        {"autoloader", "maybe"},
        {"autoloader"},
        {"frobnicate"},
        {},
        {"dump", "extra"},
        {"--host"},
        {"--host", "", "set", "5", "2"},
        {"--host", site.root + "/missing", "set", "5", "2"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += "[" + a + "] ";
        const ToolRun run = site.Tessctl(args);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(Lines(run.err), 1u) << shown << run.err;
        EXPECT_TRUE(run.out.empty()) << shown;
        EXPECT_EQ(HostSite::Contents(site.TablePath()), before) << shown;
    }
    EXPECT_EQ(site.Tessctl({"get", "5"}).out, "1.5\n");
}

TEST(Tessctl, WithoutAHostFolderNothingIsCreated) {
    HostSite site;
    for (const std::string ini : {"[tesshost]\nstoredirectory=\n", "[other]\ndirectory=/tmp\n", ""}) {
        site.WriteIni(ini);
        const ToolRun run = site.Tessctl({"set", "1", "2"});
        EXPECT_EQ(run.status, 2) << ini;
        EXPECT_EQ(Lines(run.err), 1u) << ini;
    }
    std::filesystem::remove(site.config + "/win.ini");
    EXPECT_EQ(site.Tessctl({"get", "1"}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(site.TablePath()));
    // --host names the folder without a profile.
    EXPECT_EQ(site.Tessctl({"--host", site.host, "set", "1", "2"}).status, 0);
    EXPECT_EQ(site.Tessctl({"--host", site.host + "/", "get", "1"}).out, "2\n");
}

// A file in the table's place that is not a table is reported, left alone, and replaced
// only when asked.
TEST(Tessctl, DamagedTableIsReportedUntilReset) {
    const std::string wrongSize(1000, 'x');
    const std::string rightSizeNoHeader(393344, '\0'); // a table's size, but no header
    for (const std::string& damaged : {wrongSize, rightSizeNoHeader}) {
        HostSite site;
        std::ofstream(site.TablePath(), std::ios::binary) << damaged;

        const ToolRun run = site.Tessctl({"set", "1", "2"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_EQ(HostSite::Contents(site.TablePath()), damaged);

        {
            PvLink lib(site.Library()); // every call fails, none crashes
            EXPECT_EQ(lib.GetTagReading(0), 0.0f);
            EXPECT_NE(lib.SetTagReading(0, 1.0f), 0);
            EXPECT_NE(lib.ReadInputModule(), 0);
            char name[8];
            std::memset(name, '#', sizeof name);
            EXPECT_NE(lib.GetTagName(0, 0, name, sizeof name), 0);
            EXPECT_EQ(std::string(name, sizeof name), std::string(8, '\0'));
        }
        EXPECT_EQ(HostSite::Contents(site.TablePath()), damaged);

        EXPECT_EQ(site.Tessctl({"reset"}).status, 0);
        EXPECT_EQ(site.Tessctl({"set", "1", "2"}).status, 0);
        EXPECT_EQ(site.Tessctl({"dump"}).out, "1\t2\t\nautoloader\ton\n");
    }
}

TEST(PvLinkTable, MissingStoreFolderActsAsAnEmptyTable) {
    HostSite site;
    site.WriteIni("[tesshost]\ndirectory=" + site.host + "\nstoredirectory=" + site.root + "/gone\n");
    PvLink lib(site.Library());
    EXPECT_EQ(lib.GetTagReading(3), 0.0f);
    EXPECT_NE(lib.SetTagReading(3, 1.0f), 0);
    EXPECT_NE(lib.SetTagOutputValue(3, 1.0f, 0, 0), 0);
    EXPECT_EQ(lib.IsAutoloaderRunning(), 0);
    EXPECT_FALSE(std::filesystem::exists(site.root + "/gone"));
}

TEST(PvLinkTable, GetTagNameStaysInsideTheBuffer) {
    HostSite site;
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; // 30, the longest
    ASSERT_EQ(site.Tessctl({"name", "2001", longName}).status, 0);
    ASSERT_EQ(site.Tessctl({"name", "3", "Gas"}).status, 0);
    PvLink lib(site.Library());

    struct Case {
        int32_t kind, index, size;
        int32_t result;
        std::string expected; // the first `size` bytes
    };
    const Case cases[] = {
        {1, 0, 8, 0, "ABCDEFGH"}, // cut at the buffer's end
        {1, 0, 30, 0, longName},  // fills it, no terminator
        {1, 0, 31, 0, longName + '\0'},
        {0, 2, 20, 0, "Gas" + std::string(17, '\0')}, // padded with NULs
        {0, 1, 4, 0, std::string(4, '\0')},           // a tag without a name
        {0, 1024, 8, -1, std::string(8, '\0')},       // out of range
        {1, 2048, 8, -1, std::string(8, '\0')},
        {2, 0, 8, -1, std::string(8, '\0')}, // no such kind
    };
    for (const Case& c : cases) {
        char buffer[48];
        std::memset(buffer, '#', sizeof buffer);
        const int32_t result = lib.GetTagName(c.kind, c.index, buffer, c.size);
        EXPECT_EQ(result == 0, c.result == 0) << c.kind << "/" << c.index;
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(c.size)), c.expected) << c.kind << "/" << c.index;
        EXPECT_EQ(std::string(buffer + c.size, sizeof buffer - static_cast<size_t>(c.size)),
                  std::string(sizeof buffer - static_cast<size_t>(c.size), '#'))
            << "wrote past the buffer: " << c.kind << "/" << c.index << " size " << c.size;
    }
}

// The demo site's configuration names the host tags it uses, and the run script gives the
// host's tags those names with tessctl: the library then reads them back, each fitting the
// buffer the program reads it into (20 places for an input tag, 30 for an output tag).
TEST(DemoSite, HostTagsAreNamedForWhatTheyAre) {
    HostSite site;
    const std::string program = site.root + "/program";
    std::filesystem::create_directories(program);
    const ToolRun names = site.Run(VELMORA_BUILD_DIR "/velmora_demo_config", {program, "--tag-names"});
    ASSERT_EQ(names.status, 0) << names.err;
    std::istringstream lines(names.out);
    std::string line;
    size_t named = 0;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const ToolRun run = site.Tessctl({"name", line.substr(0, tab), line.substr(tab + 1)});
        EXPECT_EQ(run.status, 0) << line << ": " << run.err;
        ++named;
    }
    EXPECT_EQ(named, 6u * 8u); // six sensors: reading, demo value, three shifts' average and STEL

    PvLink lib(site.Library());
    struct Case {
        int32_t kind, index;
        const char* name;
    };
    for (const Case& c :
         {Case{0, 0, "O2 Control Room"}, Case{0, 2, "H2S Digester"}, Case{0, 102, "H2S 8h avg shift 1"},
          Case{0, 225, "NO2 STEL shift 3"}, Case{1, 3, "NH3 Chiller demo"}}) {
        char buffer[30];
        const int32_t size = c.kind == 0 ? 20 : 30;
        ASSERT_EQ(lib.GetTagName(c.kind, c.index, buffer, size), 0) << c.name;
        EXPECT_EQ(std::string(buffer, strnlen(buffer, static_cast<size_t>(size))), c.name);
    }
    // Unused tags stay without a name.
    EXPECT_EQ(site.Tessctl({"dump"}).out.find("\n7\t"), std::string::npos);
}

// The symbols a file's dynamic symbol table defines for others to use.
std::vector<std::string> ExportedSymbols(const std::string& path) {
    const std::string file = HostSite::Contents(path);
    std::vector<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, file.data() + header.e_shoff + i * header.e_shentsize, sizeof section);
        if (section.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings;
        std::memcpy(&strings, file.data() + header.e_shoff + section.sh_link * header.e_shentsize,
                    sizeof strings);
        for (size_t k = 1; k < section.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + section.sh_offset + k * sizeof symbol, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names.emplace_back(file.data() + strings.sh_offset + symbol.st_name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whatever the library links (the C++ runtime, Qt for its dialog), it offers the program
// its seven functions, and the reading with its status, and nothing else.
TEST(PvLinkLibrary, ExportsExactlyItsFunctions) {
    EXPECT_EQ(ExportedSymbols(VELMORA_BUILD_DIR "/hostsim/pvlink.so"),
              (std::vector<std::string>{"DisplayTagNumberDlg", "GetTagName", "GetTagReading", "GetTagReadingStatus",
                                        "IsAutoloaderRunning", "ReadInputModule", "SetTagOutputValue",
                                        "SetTagReading"}));
}

} // namespace
} // namespace velmora::test
