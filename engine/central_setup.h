// The central records' settings: whether the station's sealed rows are copied to the
// central database, the connection in the database client's own terms, and the name the
// station's rows carry there. Off until set up; an older configuration reads as off.
//
// The connection is either a conninfo string ("host=db1 dbname=records user=station") or a
// bare service name ("records", meaning "service=records" in the client's service file).
// It never holds a password: the client reads that from its own password file
// (~/.pgpass) or service file, so the configuration is no place a secret can leak from.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct CentralSetupRec {
    int16_t Enabled = 0;    // 1: velmora-sync runs beside the program
    std::string Connection; // as typed: a conninfo string or a service name
    std::string Station;    // empty: not set up yet (the tab offers the default)
};

extern CentralSetupRec CentralSetup;

// Back to a configuration without central records.
void ResetCentralSetup();

// What a connection text is, read the way the database client reads it.
enum class ConnectionCheck {
    Usable,
    Empty,
    HoldsPassword, // a password keyword, or a password in a URI's user part or query
    Unreadable,    // an unterminated quote, a keyword without '=': cannot tell what it holds
};
ConnectionCheck CheckConnection(const std::string& connection);

// The conninfo velmora-sync is given: a bare service name becomes "service=<name>"; a
// conninfo string or URI is passed as it is (surrounding blanks trimmed).
std::string ConninfoOf(const std::string& connection);

// "<client name>/<host name>"; the client name alone when the host has no name, the host
// name alone when the client name is empty.
std::string DefaultStationName(const std::string& clientName, const std::string& hostName);

} // namespace velmora
