// velmora-verify <store folder or file> [--seal <no> <link>]: checks the monthly store
// files: each opens with the store password, passes SQLite's integrity check, its chain of
// seals is unbroken within the file and from the file before, and every stored row still
// matches its seal. One line per file as it is done, then a summary. `--seal` also
// confirms a seal copied from a printed report ("Records sealed: 4211 3f2a-9c1e-77b0-d402").
// `--central <conninfo> --station <name>` then compares the folder's chain of seals with the
// station's copy in the central database: every seal number of every month file present
// there with the same link (what is missing or different is one line each).
// Exit status: 0 all passed, 1 a failure was found, 2 the check could not run.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "central/chain_compare.h"
#include "central/pg.h"
#include "db/seal_verify.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: velmora-verify <store folder or Vl<yyyy_mm>.mdb file> [--seal <no> <link>]\n"
                 "                      [--central <conninfo> --station <name>]\n"
                 "  --seal 4211 3f2a-9c1e-77b0-d402   confirm a seal printed on a report\n"
                 "  --central \"service=records\" --station \"Plant A/ops01\"\n"
                 "                                   compare the chain with the station's central copy\n"
                 "                                   (the password comes from libpq's password file)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> target;
    std::optional<velmora::PaperSeal> paper;
    std::optional<std::string> conninfo;
    std::optional<std::string> station;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seal") {
            if (i + 2 >= args.size()) return Usage();
            velmora::PaperSeal p;
            std::string no = args[i + 1];
            std::string digits;
            for (char c : no)
                if (c != ',' && c != '.') digits += c;
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 15)
                return Usage();
            p.no = std::stoll(digits);
            p.link = args[i + 2];
            paper = p;
            i += 2;
        } else if (args[i] == "--central" || args[i] == "--station") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return Usage();
            (args[i] == "--central" ? conninfo : station) = args[i + 1];
            ++i;
        } else if (args[i] == "--help" || args[i] == "-h") {
            Usage();
            return 0;
        } else if (!target && (args[i].empty() || args[i][0] != '-')) {
            target = args[i];
        } else {
            return Usage();
        }
    }
    if (!target || conninfo.has_value() != station.has_value()) return Usage();
    try {
        const velmora::FolderCheck result = velmora::CheckFolder(
            *target, paper, [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            });
        // The file lines went out as they came; what follows them is the seal and the summary.
        for (size_t k = result.files.size(); k < result.lines.size(); ++k)
            std::printf("%s\n", result.lines[k].c_str());
        if (!conninfo || result.exitCode == 2) return result.exitCode;
        std::vector<velmora::central::ChainFile> central;
        try {
            velmora::central::PgConnection db(*conninfo);
            central = velmora::central::CentralChain(db, *station);
        } catch (const velmora::central::PgError& e) {
            std::fprintf(stderr, "velmora-verify: the central database: %s\n", e.what());
            return 2;
        }
        const velmora::central::ChainComparison compared =
            velmora::central::CompareChains(*station, velmora::central::StationChain(result), central);
        for (const std::string& line : compared.lines)
            std::printf("%s\n", line.c_str());
        return compared.equal ? result.exitCode : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-verify: %s\n", e.what());
        return 2;
    }
}
