/*
 * Vets and shapes the central-records connection text. CheckConnection trims the text, then reads
 * it as a URI, a bare service name or a keyword/value conninfo, and reports whether it is empty,
 * unreadable or carries a password. ConninfoOf turns the same text into what the sync process is
 * handed, and DefaultStationName builds the station's default label. CentralSetup is the one
 * shared record these settings live in.
 */
#include "engine/central_setup.h"

#include <cctype>
#include <optional>
#include <vector>

namespace velmora {

CentralSetupRec CentralSetup;

void ResetCentralSetup() {
    CentralSetup = {};
}

namespace {

bool Blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Trimmed(const std::string& text) {
    size_t from = 0;
    size_t to = text.size();
    while (from < to && Blank(text[from]))
        ++from;
    while (to > from && Blank(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool IsUri(const std::string& text) {
    return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
}

// The keywords of a keyword/value conninfo, as the client splits it: blanks around '=',
// single-quoted values with backslash escapes, unquoted values up to the next blank.
// Nothing when it cannot be split.
std::optional<std::vector<std::string>> Keywords(const std::string& text) {
    std::vector<std::string> keywords;
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && Blank(text[i]))
            ++i;
        if (i >= n) return keywords;
        std::string keyword;
        while (i < n && !Blank(text[i]) && text[i] != '=')
            keyword += text[i++];
        while (i < n && Blank(text[i]))
            ++i;
        // Splitting fails on a word that is not followed by '=' ("host db") or on an '=' with no
        // keyword before it ("=x").
        if (i >= n || text[i] != '=' || keyword.empty()) return std::nullopt;
        ++i;
        while (i < n && Blank(text[i]))
            ++i;
        if (i < n && text[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash skips the character after it, so \' inside the quotes does not close
                // them; a lone trailing backslash is just passed over.
                if (text[i] == '\\' && i + 1 < n) {
                    i += 2;
                } else if (text[i] == '\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    ++i;
                }
            }
            if (!closed) return std::nullopt;
        } else {
            while (i < n && !Blank(text[i]))
                i += text[i] == '\\' && i + 1 < n ? 2 : 1;
        }
        keywords.push_back(keyword);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %xx decoded; nothing for a broken escape.
std::optional<std::string> PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two characters after it: "a%4" fails here, and "%4x" fails the hex test
        // below.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

ConnectionCheck CheckUri(const std::string& uri) {
    // This is reached only after IsUri matched, so "://" is present and rest is the first
    // character after it.
    const size_t rest = uri.find("://") + 3;
    // The user part ends at the first '@' that comes before any '/' (as the client reads it).
    const size_t stop = uri.find_first_of("@/?", rest);
    if (stop != std::string::npos && uri[stop] == '@' &&
        uri.substr(rest, stop - rest).find(':') != std::string::npos)
        return ConnectionCheck::HoldsPassword;
    const size_t query = uri.find('?', rest);
    if (query == std::string::npos) return ConnectionCheck::Usable;
    size_t from = query + 1;
    while (from <= uri.size()) {
        size_t end = uri.find('&', from);
        if (end == std::string::npos) end = uri.size();
        const std::string pair = uri.substr(from, end - from);
        const size_t eq = pair.find('=');
        // Empty pairs, as in "?a=1&&b=2" or after a trailing '&', are skipped; a pair with no '='
        // makes the whole text unreadable.
        if (!pair.empty()) {
            if (eq == std::string::npos) return ConnectionCheck::Unreadable;
            const std::optional<std::string> key = PercentDecoded(pair.substr(0, eq));
            if (!key) return ConnectionCheck::Unreadable;
            // Keys are percent-decoded and lower-cased before the compare, so an escaped or
            // capitalised spelling of the keyword is refused too.
            if (Lower(*key) == "password") return ConnectionCheck::HoldsPassword;
        }
        from = end + 1;
    }
    return ConnectionCheck::Usable;
}

} // namespace

ConnectionCheck CheckConnection(const std::string& connection) {
    const std::string text = Trimmed(connection);
    if (text.empty()) return ConnectionCheck::Empty;
    if (IsUri(Lower(text.substr(0, 13)))) return CheckUri(text);
    if (text.find('=') == std::string::npos) {
        // A service name is one word.
        for (char c : text)
            if (Blank(c) || c == '\'' || c == '\\') return ConnectionCheck::Unreadable;
        return ConnectionCheck::Usable;
    }
    const std::optional<std::vector<std::string>> keywords = Keywords(text);
    if (!keywords) return ConnectionCheck::Unreadable;
    // The client knows the keyword in small letters only; any spelling of it is refused,
    // since a mistyped one would still be a secret kept in the configuration.
    for (const std::string& k : *keywords)
        if (Lower(k) == "password") return ConnectionCheck::HoldsPassword;
    return ConnectionCheck::Usable;
}

std::string ConninfoOf(const std::string& connection) {
    const std::string text = Trimmed(connection);
    // Text holding '=' or the URI prefix passes as it stands; " records " becomes
    // "service=records".
    if (text.empty() || IsUri(text) || text.find('=') != std::string::npos) return text;
    return "service=" + text;
}

// Client "Plant A" and host " pc7 " give "Plant A/pc7"; when both are blank the name is empty.
std::string DefaultStationName(const std::string& clientName, const std::string& hostName) {
    const std::string client = Trimmed(clientName);
    const std::string host = Trimmed(hostName);
    if (client.empty()) return host;
    if (host.empty()) return client;
    return client + "/" + host;
}

} // namespace velmora
