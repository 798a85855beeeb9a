// A PostgreSQL server of the test's own: a fresh cluster (initdb) in the build folder,
// listening only on a Unix socket in a folder of its own (so two checkouts, or two test
// processes, never meet), started and stopped with pg_ctl. It is stopped when the object
// goes, whatever the test did; a cluster left by a killed test process is stopped and
// removed by the next one that starts.
//
// The server refuses to run as root. Under root (CI) the cluster belongs to Debian's
// `postgres` system user (made by the postgresql-common package) and its tools run as that
// user through runuser; any other user runs them as itself.
//
// Clients log in as `velmora` with a password (scram-sha-256), given through a libpq
// password file the harness writes (PGPASSFILE), as a station would.
#pragma once

#include <string>

namespace velmora::test {

class PgServer {
  public:
    // `fsync`: off for the tests (a stopped machine loses nothing a test needs), on for the
    // benchmarks, which measure what a real server does.
    explicit PgServer(bool fsync = false);
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    void Start();
    void Stop();
    // A conninfo for database `db` without any password.
    std::string Conninfo(const std::string& db = "velmora") const;
    // Writes the password file with `password` for user velmora (the right one: "").
    void WritePassFile(const std::string& password = "");
    const std::string& PassFile() const { return passFile_; }
    const std::string& Folder() const { return dir_; }
    // Runs psql on database `db` and returns its unaligned output.
    std::string Psql(const std::string& sql, const std::string& db = "velmora") const;
    // Creates an empty database.
    void CreateDatabase(const std::string& name);

  private:
    std::string Run(const std::string& command, bool asServer) const;
    std::string bin_, dir_, data_, passFile_;
    bool fsync_;
    bool root_;
};

inline constexpr const char* kPgPassword = "s3cret-Velmora";

} // namespace velmora::test
