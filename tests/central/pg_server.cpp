/*
 * Runs a private PostgreSQL cluster for a test. The constructor finds the server programs, removes
 * clusters whose owning process is gone, makes a fresh folder with an owner file, runs initdb with
 * a short-lived password file, appends settings to postgresql.conf, writes the client password
 * files, starts the server and creates the velmora database. Every command goes through Capture;
 * Run adds runuser for server tools under root and throws on any nonzero status. Psql reads the
 * admin password copy, so WritePassFile can put another password in the client file without
 * breaking Psql.
 */
#include "tests/central/pg_server.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pwd.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velmora::test {

namespace fs = std::filesystem;

namespace {

// Standard error is merged into the output; status is the raw pclose value, so both a nonzero exit
// and a signal count as failure.
std::string Capture(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + command);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    status = ::pclose(p);
    return out;
}

// Wraps the text in single quotes for the shell, turning each embedded quote into '\'', so a'b
// becomes 'a'\''b'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The newest installed server's programs (Debian keeps them out of PATH).
std::string ServerBin() {
    std::string best;
    std::error_code ec;
    for (fs::directory_iterator it("/usr/lib/postgresql", ec), end; !ec && it != end; it.increment(ec))
        if (fs::exists(it->path() / "bin/initdb") && it->path().string() > best) best = it->path().string();
    if (best.empty())
        throw std::runtime_error("no PostgreSQL server installed (scripts/install-deps.sh installs it)");
    return best + "/bin";
}

// Where the clusters live: the build folder, beside the test programs.
std::string ClustersFolder() {
#ifdef VELMORA_BUILD_DIR
    return std::string(VELMORA_BUILD_DIR) + "/pg";
#else
    return fs::temp_directory_path().string() + "/velmora_pg";
#endif
}

} // namespace

PgServer::PgServer(bool fsync) : fsync_(fsync), root_(::geteuid() == 0) {
    bin_ = ServerBin();
    const std::string base = ClustersFolder();
    fs::create_directories(base);
    ::chmod(base.c_str(), 0755);
    // Clusters of test processes that are gone: stop them and take their folders away.
    for (const auto& entry : fs::directory_iterator(base)) {
        std::ifstream owner(entry.path() / "owner");
        long pid = 0;
        // A folder is stale when its owner file cannot be read, holds no positive pid, or
        // kill(pid, 0) reports ESRCH; a live process of another user gives EPERM and its folder is
        // kept.
        if (!(owner >> pid) || pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
            int st;
            // The stop's output and status are ignored, and the folder is removed either way.
            Capture((root_ ? "runuser -u postgres -- " : "") + bin_ + "/pg_ctl -D " + Quote((entry.path() / "data").string()) +
                        " -m immediate stop",
                    st);
            std::error_code ec;
            fs::remove_all(entry.path(), ec);
        }
    }
    std::string pattern = base + "/c-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern must be a writable string.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0755);
    // The owner pid is what lets later constructors tell this folder is still in use.
    std::ofstream(dir_ + "/owner") << ::getpid() << "\n";
    data_ = dir_ + "/data";
    const std::string sock = dir_ + "/sock";
    fs::create_directories(sock);
    const std::string pw = dir_ + "/initpw";
    std::ofstream(pw) << kPgPassword << "\n";
    if (root_) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg) throw std::runtime_error("no postgres user (the postgresql-common package makes it)");
        // Under root, initdb runs as postgres, so it must own the folder, the socket folder and
        // the password file.
        for (const std::string& p : {dir_, sock, pw}) {
            if (::chown(p.c_str(), pg->pw_uid, pg->pw_gid) != 0) throw std::runtime_error("chown " + p);
        }
        ::chmod(sock.c_str(), 0777);
    }
    const std::string out = Run(bin_ + "/initdb -D " + Quote(data_) + " -U velmora --pwfile=" + Quote(pw) +
                                    " -A scram-sha-256 -E UTF8 --no-locale -N",
                                true);
    // The password file is needed only by initdb.
    fs::remove(pw);
    std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
    // Lines appended last override earlier settings in the file; fsync_ switches fsync,
    // synchronous_commit and full_page_writes together.
    conf << "listen_addresses = ''\nunix_socket_directories = '" << sock << "'\nport = 5432\n"
         << "fsync = " << (fsync_ ? "on" : "off") << "\nsynchronous_commit = " << (fsync_ ? "on" : "off") << "\n"
         << "full_page_writes = " << (fsync_ ? "on" : "off") << "\nmax_wal_size = '2GB'\n"
         << "shared_buffers = '256MB'\nlogging_collector = off\n";
    conf.close();
    passFile_ = dir_ + "/pgpass";
    WritePassFile();
    // Copied while it still holds kPgPassword, so Psql keeps working after a test writes a wrong
    // password.
    std::filesystem::copy_file(passFile_, dir_ + "/pgpass.admin");
    Start();
    CreateDatabase("velmora");
}

PgServer::~PgServer() {
    try {
        // A destructor must not throw, so a failed stop is swallowed.
        Stop();
    } catch (...) {
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string PgServer::Run(const std::string& command, bool asServer) const {
    int status = 0;
    const std::string full = (asServer && root_ ? "runuser -u postgres -- " : "") + command;
    const std::string out = Capture(full, status);
    if (status != 0) throw std::runtime_error(full + " failed:\n" + out);
    return out;
}

void PgServer::Start() {
    Run(bin_ + "/pg_ctl -D " + Quote(data_) + " -l " + Quote(dir_ + "/server.log") + " -w -t 60 start", true);
}

void PgServer::Stop() {
    // Only a running cluster has postmaster.pid, so a second Stop, or one after the test stopped
    // the server, does nothing.
    if (fs::exists(data_ + "/postmaster.pid")) Run(bin_ + "/pg_ctl -D " + Quote(data_) + " -m fast -w stop", true);
}

std::string PgServer::Conninfo(const std::string& db) const {
    return "host=" + dir_ + "/sock port=5432 user=velmora dbname=" + db + " connect_timeout=5";
}

void PgServer::WritePassFile(const std::string& password) {
    {
        // Written under another name and renamed, so a reader never sees a half-written file;
        // libpq ignores a password file readable by group or others, hence 0600.
        std::ofstream f(passFile_ + ".new");
        f << "*:*:*:velmora:" << (password.empty() ? kPgPassword : password.c_str()) << "\n";
    }
    ::chmod((passFile_ + ".new").c_str(), 0600);
    fs::rename(passFile_ + ".new", passFile_);
    ::setenv("PGPASSFILE", passFile_.c_str(), 1);
}

std::string PgServer::Psql(const std::string& sql, const std::string& db) const {
    // -X skips psqlrc, -A -t give bare unaligned rows, and ON_ERROR_STOP turns failing SQL into a
    // nonzero exit, which makes Run throw.
    return Run("PGPASSFILE=" + Quote(dir_ + "/pgpass.admin") + " psql -X -q -A -t -P 'null=\\N' -v ON_ERROR_STOP=1 " + Quote(Conninfo(db)) +
                   " -c " + Quote(sql),
               false);
}

void PgServer::CreateDatabase(const std::string& name) {
    Psql("CREATE DATABASE " + name, "postgres");
}

} // namespace velmora::test
