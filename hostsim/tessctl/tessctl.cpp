// tessctl: sets and shows the host's tags from the command line, on the same table the
// tag library serves, so a test or an operator can play the host.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "profile.h"
#include "tag_table.h"

namespace {

using hostsim::ShortestText;
using hostsim::TagRef;
using hostsim::TagTable;

// main prints the usage in three pieces: this head, the host-folder rules from the profile, then
// kUsageTail. The head ends in a blank line so the rules start as their own paragraph.
constexpr const char* kUsageHead = R"(usage: tessctl [--host DIR] COMMAND
commands:
  set TAG VALUE       give the tag a value
  get TAG             print the tag's value
  name TAG TEXT       give the tag a name (up to 30 characters; "" clears it)
  autoloader on|off   start or stop the host's autoloader
  dump                one line per tag with a value or a name (TAG, VALUE, NAME separated
                      by tabs), then the autoloader state
  reset               put a new empty table in place of the old one, also of a damaged one
TAG is the host's tag number: 1..1024 input tags, 2001..4048 output tags.

)";
constexpr const char* kUsageTail = R"(
Exit status: 0 done; 2 bad input (nothing was changed); 1 the table could not be used.
)";

// These match kUsageTail: 2 when the input was rejected before the table was touched, 1 when
// opening, resetting or keeping the table failed.
constexpr int kBadInput = 2;
constexpr int kTableFailed = 1;

// Thrown by the parsers and by StoreFolder, all of which run before Run is entered. main turns it
// into a message on stderr and exit status 2, so a rejected command never reaches the table.
struct BadInput {
    std::string message;
};

// Only text starting with a digit reaches strtol, which shuts out leading blanks, signs and the
// empty text: end then stays null and the check below throws. Trailing characters ("12x") leave
// *end non-zero, and a number TagFromNumber does not accept gives an empty result. Example: "2001"
// reads as 2001 and is kept if TagFromNumber maps it.
TagRef ParseTag(const std::string& text) {
    char* end = nullptr;
    const long number =
        std::isdigit(static_cast<unsigned char>(text.c_str()[0])) ? std::strtol(text.c_str(), &end, 10) : 0;
    const auto tag = hostsim::TagFromNumber(number);
    if (!end || *end || !tag) throw BadInput{"no such tag: \"" + text + "\" (1..1024 or 2001..4048)"};
    return *tag;
}

// A leading blank is refused because strtof would skip it. strtof also reads "inf" and "nan", and
// a value too large for a float comes back as infinity; isfinite rejects all three. Example:
// "1.5e3" gives 1500.
float ParseValue(const std::string& text) {
    char* end = nullptr;
    const bool startsWell = !text.empty() && !std::isspace(static_cast<unsigned char>(text[0]));
    const float value = startsWell ? std::strtof(text.c_str(), &end) : 0.0f;
    if (!startsWell || *end || !std::isfinite(value)) throw BadInput{"not a number: \"" + text + "\""};
    return value;
}

// The length is counted in bytes, so a name in multi-byte UTF-8 hits the limit with fewer
// characters. Bytes below 0x20 and 0x7F are refused; bytes above 0x7F pass.
std::string ParseName(const std::string& text) {
    if (text.size() > static_cast<size_t>(hostsim::kNameMax))
        throw BadInput{"name longer than " + std::to_string(hostsim::kNameMax) + " characters"};
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) throw BadInput{"name holds a control character"};
    return text;
}

// The store folder for the tool's host folder; see the usage text.
std::string StoreFolder(const std::string& hostOption, bool hostGiven) {
    std::string error;
    const auto folders = hostsim::ResolveHostFolders(hostGiven ? &hostOption : nullptr, error);
    // A host folder that cannot be resolved counts as bad input, so it exits with status 2 before
    // any table is opened.
    if (!folders) throw BadInput{error};
    return folders->store;
}

// Which fields count depends on verb: tag for set, get and name; value only for set; text only for
// name; on only for autoloader.
struct Command {
    std::string verb;
    TagRef tag{};
    float value = 0.0f;
    std::string text;
    bool on = false;
};

// want(count) demands exactly count arguments after the verb; the verb is stored first so the
// message can name it. Example: "set 5" has args.size() 2, want(2) needs 3, and the message is
// "set takes 2 arguments".
Command ParseCommand(const std::vector<std::string>& args) {
    if (args.empty()) throw BadInput{"no command (tessctl --help lists them)"};
    Command c;
    c.verb = args[0];
    const auto want = [&](size_t count) {
        if (args.size() != count + 1)
            throw BadInput{c.verb + " takes " + std::to_string(count) + " argument" +
                           (count == 1 ? "" : "s")};
    };
    if (c.verb == "set") {
        want(2);
        c.tag = ParseTag(args[1]);
        c.value = ParseValue(args[2]);
    } else if (c.verb == "get") {
        want(1);
        c.tag = ParseTag(args[1]);
    } else if (c.verb == "name") {
        want(2);
        c.tag = ParseTag(args[1]);
        c.text = ParseName(args[2]);
    } else if (c.verb == "autoloader") {
        want(1);
        if (args[1] != "on" && args[1] != "off") throw BadInput{"autoloader takes on or off"};
        c.on = args[1] == "on";
    } else if (c.verb == "dump" || c.verb == "reset") {
        want(0);
    } else {
        throw BadInput{"unknown command \"" + c.verb + "\" (tessctl --help lists them)"};
    }
    return c;
}

int Run(const Command& c, const std::string& store) {
    std::string error;
    // reset is handled before Open, so it still works when the existing file cannot be opened at
    // all.
    if (c.verb == "reset") {
        if (TagTable::Recreate(store, error)) return 0;
        std::fprintf(stderr, "tessctl: %s\n", error.c_str());
        return kTableFailed;
    }
    const auto table = TagTable::Open(store, error);
    if (!table) {
        // The file's existence separates a damaged table from a missing one; reset is suggested
        // only for the damaged one.
        const bool damaged = ::access(TagTable::PathIn(store).c_str(), F_OK) == 0;
        std::fprintf(stderr, "tessctl: %s%s\n", error.c_str(),
                     damaged ? " (tessctl reset writes a new one)" : "");
        return kTableFailed;
    }
    if (c.verb == "set") {
        table->SetValue(c.tag.kind, c.tag.index, c.value);
    } else if (c.verb == "get") {
        std::printf("%s\n", ShortestText(table->Value(c.tag.kind, c.tag.index)).c_str());
    } else if (c.verb == "name") {
        table->SetName(c.tag.kind, c.tag.index, c.text);
    } else if (c.verb == "autoloader") {
        table->SetAutoloaderRunning(c.on);
    } else if (c.verb == "dump") {
        // Walks the input tags, then the output tags, from index 0 for as long as InRange holds.
        // It prints only entries with a value or a name; TagNumber turns kind and index back into
        // the number the user types.
        for (auto kind : {hostsim::Kind::Input, hostsim::Kind::Output}) {
            for (int32_t i = 0; TagTable::InRange(kind, i); ++i) {
                if (!table->HasValue(kind, i) && !table->HasName(kind, i)) continue;
                std::printf("%ld\t%s\t%s\n", hostsim::TagNumber({kind, i}),
                            ShortestText(table->Value(kind, i)).c_str(), table->Name(kind, i).c_str());
            }
        }
        std::printf("autoloader\t%s\n", table->AutoloaderRunning() ? "on" : "off");
    }
    // Another process cut the file short or overwrote it meanwhile.
    if (table->Damaged() || !table->Intact()) {
        std::fprintf(stderr,
                     "tessctl: the tag table %s was damaged meanwhile (tessctl reset writes a new one)\n",
                     TagTable::PathIn(store).c_str());
        return kTableFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help is only recognised as the very first argument, ahead of any --host.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsageHead, stdout);
        std::fputs(hostsim::kHostFolderRules, stdout);
        std::fputs(kUsageTail, stdout);
        return 0;
    }
    try {
        bool hostGiven = false;
        std::string host;
        // --host must come first; it and its folder are erased so ParseCommand finds the verb at
        // args[0].
        if (!args.empty() && args[0] == "--host") {
            if (args.size() < 2) throw BadInput{"--host needs a folder"};
            hostGiven = true;
            host = args[1];
            args.erase(args.begin(), args.begin() + 2);
        }
        const Command command = ParseCommand(args);
        return Run(command, StoreFolder(host, hostGiven));
    } catch (const BadInput& bad) {
        std::fprintf(stderr, "tessctl: %s\n", bad.message.c_str());
        return kBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessctl: %s\n", e.what());
        return kTableFailed;
    }
}
