/*
 * Puts both sides into one shape, a ChainFile mapping seal number to lower-case hex link, and
 * compares them. StationChain builds it from a folder check and CentralChain from one joined
 * query. CompareChains pairs files by first link and gathers per file the seal numbers that are
 * absent, different or surplus. It writes those as capped lines and ends with one summary line
 * whose counts are never capped.
 */
#include "central/chain_compare.h"

namespace velmora::central {

namespace {

// Two lower-case digits per byte, high half first: byte 0xA3 gives "a3". This matches the text the
// server's encode(..., 'hex') returns, so the two sides compare as plain strings.
std::string Hex(const SealLink& link) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : link) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// As a report prints a link: its first 8 bytes in groups of four digits.
std::string Short(const std::string& hex) {
    std::string out;
    // "0123456789abcdef0011" gives "0123-4567-89ab-cdef"; a shorter text gives fewer groups, an
    // empty one "".
    for (size_t i = 0; i < 16 && i < hex.size(); i += 4)
        out += (out.empty() ? "" : "-") + hex.substr(i, 4);
    return out;
}

std::string Range(int64_t from, int64_t to) {
    return from == to ? "seal " + Grouped(from) : "seals " + Grouped(from) + "\u2013" + Grouped(to);
}

// 4, 5, 6, 9 -> "seals 4–6", "seal 9".
std::vector<std::string> Ranges(const std::vector<int64_t>& numbers) {
    // Expects ascending numbers, as map iteration gives them. A number one past the open range
    // extends it; any other number starts a new range.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (int64_t n : numbers) {
        if (!ranges.empty() && ranges.back().second + 1 == n)
            ranges.back().second = n;
        else
            ranges.push_back({n, n});
    }
    std::vector<std::string> texts;
    for (const auto& [from, to] : ranges)
        texts.push_back(Range(from, to));
    return texts;
}

void Add(std::vector<std::string>& lines, const std::vector<std::string>& texts, const std::string& head,
         const std::string& tail, size_t maxLines) {
    // With 25 texts and maxLines 20, this gives twenty lines, then "... and 5 more", all with the
    // same head and tail.
    for (size_t i = 0; i < texts.size() && i < maxLines; ++i)
        lines.push_back(head + texts[i] + tail);
    if (texts.size() > maxLines)
        lines.push_back(head + "... and " + std::to_string(texts.size() - maxLines) + " more" + tail);
}

} // namespace

std::vector<ChainFile> StationChain(const FolderCheck& check) {
    std::vector<ChainFile> files;
    for (const FileCheck& f : check.files) {
        // A file with fewer than two links has no seal 1 and is left out. Index 0 is never taken
        // as a seal, so seal numbers are the indices from 1.
        if (f.links.size() < 2) continue;
        ChainFile file{f.name, Hex(f.links[1]), {}};
        for (size_t no = 1; no < f.links.size(); ++no)
            file.seals[static_cast<int64_t>(no)] = Hex(f.links[no]);
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<ChainFile> CentralChain(PgConnection& db, const std::string& station) {
    const PgRows rows = db.Query(
        "SELECT f.file_id, f.name, encode(f.first_link, 'hex'), s.seal_no, encode(s.link, 'hex') "
        "FROM station st JOIN month_file f ON f.station_id = st.station_id "
        "LEFT JOIN seal s ON s.station_id = f.station_id AND s.file_id = f.file_id "
        "WHERE st.name = $1 ORDER BY f.month, f.file_id, s.seal_no",
        {station});
    std::vector<ChainFile> files;
    std::string lastId;
    // Rows arrive grouped by file, so a new file_id starts the next ChainFile. A file without
    // seals still yields one LEFT JOIN row with a null seal_no, and so appears with an empty map.
    for (size_t r = 0; r < rows.size(); ++r) {
        if (files.empty() || rows.at(r, 0) != lastId) {
            files.push_back({rows.at(r, 1), rows.at(r, 2), {}});
            lastId = rows.at(r, 0);
        }
        if (!rows.null(r, 3)) files.back().seals[std::stoll(rows.at(r, 3))] = rows.at(r, 4);
    }
    return files;
}

ChainComparison CompareChains(const std::string& station, const std::vector<ChainFile>& stationFiles,
                              const std::vector<ChainFile>& centralFiles, size_t maxLines) {
    ChainComparison result;
    int64_t seals = 0, missing = 0, different = 0, extra = 0;
    std::vector<bool> matched(centralFiles.size(), false);
    for (const ChainFile& mine : stationFiles) {
        seals += static_cast<int64_t>(mine.seals.size());
        const ChainFile* theirs = nullptr;
        // Each central file pairs with at most one station file: the first unmatched one with the
        // same first link. A station file left without a partner is compared with the empty kNone,
        // so all its seals count as missing.
        for (size_t i = 0; i < centralFiles.size(); ++i) {
            if (!matched[i] && centralFiles[i].firstLink == mine.firstLink) {
                theirs = &centralFiles[i];
                matched[i] = true;
                break;
            }
        }
        static const ChainFile kNone;
        const ChainFile& other = theirs ? *theirs : kNone;
        std::vector<int64_t> absent, surplus;
        std::vector<std::string> changed;
        for (const auto& [no, link] : mine.seals) {
            const auto c = other.seals.find(no);
            if (c == other.seals.end()) {
                absent.push_back(no);
            } else if (c->second != link) {
                changed.push_back("seal " + Grouped(no) + ": station " + Short(link) + ", central " + Short(c->second));
            }
        }
        for (const auto& [no, link] : other.seals)
            if (!mine.seals.count(no)) surplus.push_back(no);
        missing += static_cast<int64_t>(absent.size());
        different += static_cast<int64_t>(changed.size());
        extra += static_cast<int64_t>(surplus.size());
        Add(result.lines, Ranges(absent), "MISSING " + mine.name + ": ", " not in the central copy", maxLines);
        Add(result.lines, changed, "DIFFERENT " + mine.name + ": ", "", maxLines);
        Add(result.lines, Ranges(surplus), "EXTRA " + mine.name + ": ", " in the central copy, not at the station",
            maxLines);
    }
    // Central files the folder does not hold (a file set aside and moved away, or another
    // station's name given by mistake).
    for (size_t i = 0; i < centralFiles.size(); ++i) {
        // Unmatched central files without seals are skipped. The line shows only the lowest and
        // highest seal number, not gaps between them.
        if (matched[i] || centralFiles[i].seals.empty()) continue;
        const ChainFile& f = centralFiles[i];
        extra += static_cast<int64_t>(f.seals.size());
        result.lines.push_back("EXTRA " + f.name + ": " + Range(f.seals.begin()->first, f.seals.rbegin()->first) +
                               " in the central copy, a month file not in the folder");
    }
    // A folder with no sealed file is never equal, even though nothing is missing.
    result.equal = missing == 0 && different == 0 && extra == 0 && seals > 0;
    const std::string who = "Central copy of station " + station + ": ";
    if (seals == 0) {
        result.lines.push_back(who + "the folder holds no sealed month file to compare");
    } else if (result.equal) {
        result.lines.push_back(who + Grouped(seals) + " seals, every one present and equal");
    } else {
        result.lines.push_back(who + Grouped(missing) + " missing, " + Grouped(different) + " different, " +
                               Grouped(extra) + " not at the station, of " + Grouped(seals) + " seals");
    }
    return result;
}

} // namespace velmora::central
