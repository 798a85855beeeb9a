/*
 * Builds the challenge line shown in the password window and derives the eight-digit service code
 * from it. ServiceCode first checks the line's exact shape and that its date exists. It then takes
 * an HMAC-SHA256 of the line under the compiled-in key and reduces the result to eight digits.
 * SecurityPassword wraps this in a Step, so an invalid line is reported and gives "".
 */
#include "support/service_code.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <array>
#include <cstdint>
#include <cstdio>

#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

namespace {

// The key shared by the program and the support desk's tool. Changing it invalidates
// every code the desk can give out for installed programs.
constexpr std::array<unsigned char, 32> kServiceKey = {
    0xe9, 0xae, 0x2f, 0x6b, 0x58, 0xc0, 0xcf, 0x3c, 0x4f, 0xa8, 0x4e, 0x09, 0xda, 0x14, 0x0f, 0x26,
    0x29, 0x7c, 0x77, 0x14, 0x32, 0x01, 0x4e, 0x7b, 0x05, 0xa7, 0xb1, 0x51, 0xb4, 0x14, 0xa9, 0xc4};

constexpr size_t kLineLength = 25; // "dd/mm/yyyy hh:mm:ss #nnnn"

// Callers have already checked the string's length, so the indices stay in range.
bool Digits(const std::string& s, size_t from, size_t count, int& value) {
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool IsChallengeLine(const std::string& s) {
    if (s.size() != kLineLength) return false;
    // Underscores stand for digits that are checked below; every other character must match
    // exactly.
    static constexpr const char* kShape = "__/__/____ __:__:__ #____";
    for (size_t i = 0; i < kLineLength; ++i) {
        if (kShape[i] != '_' && s[i] != kShape[i]) return false;
    }
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, number = 0;
    if (!Digits(s, 0, 2, day) || !Digits(s, 3, 2, month) || !Digits(s, 6, 4, year) ||
        !Digits(s, 11, 2, hour) || !Digits(s, 14, 2, minute) || !Digits(s, 17, 2, second) ||
        !Digits(s, 21, 4, number))
        return false;
    // A day above 31 is left to the roll-over check: "31/02/2004 ..." gives DateSerial 2 March, so
    // Day returns 2 and the line is rejected.
    if (year < 100 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    // DateSerial rolls an impossible day over into the next month; a real day survives.
    return Day(DateSerial(year, month, day)) == day;
}

} // namespace

std::string ChallengeLine(double date, int number) {
    char tail[8];
    // For 0..9999 the tail is six characters plus the terminator, for example " #0042" for 42.
    std::snprintf(tail, sizeof tail, " #%04d", number);
    return FormatDate(date, "dd/mm/yyyy hh:mm:ss") + tail;
}

std::optional<std::string> ServiceCode(const std::string& challengeLine) {
    if (!IsChallengeLine(challengeLine)) return std::nullopt;
    const QByteArray key(reinterpret_cast<const char*>(kServiceKey.data()), kServiceKey.size());
    const QByteArray mac = QMessageAuthenticationCode::hash(QByteArray::fromStdString(challengeLine), key,
                                                            QCryptographicHash::Sha256);
    uint64_t n = 0;
    // The first eight MAC bytes are read big-endian; the remainder modulo 100,000,000 is printed
    // with leading zeros, so the code always has eight digits.
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | static_cast<unsigned char>(mac[i]);
    char code[9];
    std::snprintf(code, sizeof code, "%08llu", static_cast<unsigned long long>(n % 100000000ULL));
    return std::string(code);
}

std::string SecurityPassword(const std::string& challengeLine) {
    std::string code;
    Step("SecurityPassword", [&] {
        std::optional<std::string> c = ServiceCode(challengeLine);
        if (!c) throw VbError(kErrInvalidCall);
        code = *c;
    });
    return code;
}

} // namespace velmora
