/*
 * Tests small support routines: text helpers, where win.ini is found, clsAPI::GetIni reading keys
 * from ini files, and library loading that hands out numbers instead of handles. Each text case
 * wraps its call in a lambda, so routines with different arguments share one table and one loop.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

#include "support/clsapi.h"
#include "support/clsdir.h"
#include "support/utils.h"
#include "tests/support/scratch.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using test::ScopedEnv;
using test::ScratchDir;
using test::WriteFile;

struct TextCase {
    const char* what;
    std::function<std::string()> call;
    std::string expected;
};

TEST(Utilities, TextRoutines) {
    std::string buffer(256, 'g'); // a C buffer: a name, its NUL and leftover garbage
    // The s suffix keeps the embedded NUL, so the first 12 characters become "tesshost  ", a NUL
    // and "z", and the rest stays garbage.
    buffer.replace(0, 12, "tesshost  \0z"s);
    // TrimNull keeps only the text before the first NUL, then trims blanks. Text without a NUL, or
    // starting with one, gives "". RemoveDirSep strips every trailing separator, so "/" becomes
    // "". NL of zero or a negative count is empty.
    const TextCase cases[] = {
        {"NL(2)", [] { return NL(2); }, "\r\n\r\n"},
        {"NL(1)", [] { return NL(1); }, "\r\n"},
        {"NL(0)", [] { return NL(0); }, ""},
        {"NL(-3)", [] { return NL(-3); }, ""},
        {"TrimNull buffer", [&] { return TrimNull(buffer); }, "tesshost"},
        {"TrimNull blanks", [] { return TrimNull("  a b  \0x"s); }, "a b"},
        {"TrimNull no NUL", [] { return TrimNull("tesshost"); }, ""},
        {"TrimNull leading NUL", [] { return TrimNull("\0tesshost"s); }, ""},
        {"TrimNull only blanks", [] { return TrimNull("   \0"s); }, ""},
        {"RemoveDirSep two", [] { return clsDir::RemoveDirSep("/opt/tess//"); }, "/opt/tess"},
        {"RemoveDirSep none", [] { return clsDir::RemoveDirSep("/opt/tess"); }, "/opt/tess"},
        {"RemoveDirSep root", [] { return clsDir::RemoveDirSep("/"); }, ""},
        {"RemoveDirSep empty", [] { return clsDir::RemoveDirSep(""); }, ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST(Utilities, SettingsFolderFollowsXdgThenHome) {
    ScratchDir dir;
    {
        // A trailing slash on XDG_CONFIG_HOME still gives a single separator before win.ini.
        ScopedEnv xdg("XDG_CONFIG_HOME", dir / "cfg/");
        EXPECT_EQ(WinIniPath(), dir / "cfg/win.ini");
    }
    ScopedEnv home("HOME", dir.path());
    // An unset, empty or relative XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
    for (const std::optional<std::string>& xdg :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/cfg")}) {
        ScopedEnv env("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(WinIniPath(), dir / ".config/win.ini") << xdg.value_or("(unset)");
    }
}

class GetIniTest : public ::testing::Test {
  protected:
    // dir_ is declared before xdg_, so the folder exists before XDG_CONFIG_HOME points bare file
    // names at it.
    GetIniTest() : xdg_("XDG_CONFIG_HOME", dir_.path()) {
        WriteFile(dir_ / "win.ini", "; host settings\r\n"
                                    "[windows]\r\n"
                                    "directory=/wrong/section\r\n"
                                    "[TessHost]\r\n"
                                    "  Directory =  /opt/tess/  \r\n"
                                    "StoreDirectory=\"/data/store \"\r\n"
                                    "empty=\r\n"
                                    "long=" +
                                        std::string(300, 'L') + "\r\n");
        // This file uses LF-only line ends, unlike win.ini's CRLF, so both kinds are read.
        WriteFile(dir_ / "other.ini", "[a]\nkey=plain newline file\n");
    }
    ScratchDir dir_;
    ScopedEnv xdg_;
};

TEST_F(GetIniTest, ReadsKeysLikeThePlatformDid) {
    struct Case {
        const char *section, *key;
        std::string file, expected;
    };
    // The 300-character value comes back cut to 255 characters.
    const Case cases[] = {
        {"tesshost", "directory", "win.ini", "/opt/tess/"},       // letter case ignored, blanks trimmed
        {"TESSHOST", "storedirectory", "win.ini", "/data/store"}, // quotes removed, then trimmed
        {"tesshost", "empty", "win.ini", ""},
        {"tesshost", "long", "win.ini", std::string(255, 'L')}, // what a 256-character buffer holds
        {"tesshost", "missing", "win.ini", ""},
        {"nosection", "directory", "win.ini", ""},
        {"windows", "storedirectory", "win.ini", ""}, // key of another section
        {"a", "key", dir_ / "other.ini", "plain newline file"},
        {"a", "key", "other.ini", "plain newline file"}, // bare name: the settings folder
        {"a", "key", dir_ / "absent.ini", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsAPI::GetIni(c.section, c.key, c.file), c.expected) << c.section << "/" << c.key;
}

TEST(Libraries, LoadGivesANumberThatFreesOnce) {
    // Loading the same library twice gives two different numbers. LibraryHandle turns a number
    // back into the handle for dlsym.
    const int32_t first = clsAPI::ApiLoadLibrary("libm.so.6");
    const int32_t second = clsAPI::ApiLoadLibrary("libm.so.6");
    ASSERT_NE(first, 0);
    EXPECT_NE(second, first);
    auto* cosine = reinterpret_cast<double (*)(double)>(dlsym(clsAPI::LibraryHandle(first), "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);

    // Freeing succeeds only once per number. Afterwards the number no longer maps to a handle,
    // while the second number stays valid.
    EXPECT_NE(clsAPI::ApiFreeLibrary(first), 0);
    EXPECT_EQ(clsAPI::ApiFreeLibrary(first), 0);
    EXPECT_EQ(clsAPI::LibraryHandle(first), nullptr);
    EXPECT_NE(clsAPI::ApiFreeLibrary(second), 0);

    // A load that fails gives 0, and freeing 0 returns 0.
    EXPECT_EQ(clsAPI::ApiLoadLibrary("/nonexistent/pvlink.so"), 0);
    EXPECT_EQ(clsAPI::ApiFreeLibrary(0), 0);
}

} // namespace
} // namespace velmora
