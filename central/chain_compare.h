// velmora-verify --central: whether the central database holds a station's chain of seals
// as the station's month files hold it. A month file is known on both sides by the link
// of its first seal; every seal number of the station's files must be there with the same
// link. The lines say which are missing, which differ, and which the central copy holds
// that the station's folder does not.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "central/pg.h"
#include "db/seal_verify.h"

namespace velmora::central {

// One month file's seals: number -> link, links as lower-case hex.
struct ChainFile {
    std::string name;
    std::string firstLink; // hex of seal 1's link: the file's identity
    std::map<int64_t, std::string> seals;
};

struct ChainComparison {
    std::vector<std::string> lines; // what is missing or different, then the summary
    bool equal = false;
};

// The sealed files of a folder check (unsealed files have nothing to compare).
std::vector<ChainFile> StationChain(const FolderCheck& check);
// The central copy of station `station`'s seals; none when the station is unknown there.
// Raises PgError.
std::vector<ChainFile> CentralChain(PgConnection& db, const std::string& station);

// At most `maxLines` lines of each kind per file; the summary counts them all.
ChainComparison CompareChains(const std::string& station, const std::vector<ChainFile>& stationFiles,
                              const std::vector<ChainFile>& centralFiles, size_t maxLines = 20);

} // namespace velmora::central
