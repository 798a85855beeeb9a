#include <gtest/gtest.h>

#include "engine/central_setup.h"

namespace velmora {
namespace {

TEST(CentralConnection, APasswordIsFoundWhereverTheClientWouldReadOneAndNowhereElse) {
    using C = ConnectionCheck;
    struct Case {
        const char* text;
        C expected;
    };
    const Case cases[] = {
        {"", C::Empty},
        {"   ", C::Empty},
        {"records", C::Usable}, // a service name
        {"service=records", C::Usable},
        {"host=db1 dbname=records user=station", C::Usable},
        {"host=db1 passfile=/etc/velmora/pgpass", C::Usable},
        // A value that merely mentions the word is no password.
        {"host=db1 application_name='password=x'", C::Usable},
        {"host=db1 options='-c search_path=a\\'b'", C::Usable},
        {"host=db1 password=secret", C::HoldsPassword},
        {"host=db1 password = secret", C::HoldsPassword},
        {"host=db1 password='with blanks'", C::HoldsPassword},
        {"password= host=db1", C::HoldsPassword},
        {"host=db1 PASSWORD=secret", C::HoldsPassword},
        {"postgresql://station@db1/records", C::Usable},
        {"postgresql://db1/records?sslmode=require", C::Usable},
        {"postgresql://station:secret@db1/records", C::HoldsPassword},
        {"postgres://station:@db1", C::HoldsPassword},
        {"postgresql://db1/records?sslmode=require&password=secret", C::HoldsPassword},
        {"postgresql://db1/records?pass%77ord=secret", C::HoldsPassword},
        // A ':' after the host is a port, not a password.
        {"postgresql://db1:5433/records", C::Usable},
        {"postgresql://db1/x@y:z", C::Usable},
        // Cannot be split: whether it holds a password cannot be told.
        {"host=db1 password='unterminated", C::Unreadable},
        {"host=db1 dbname", C::Unreadable},
        {"=x", C::Unreadable},
        {"two words", C::Unreadable},
        {"postgresql://db1/records?password", C::Unreadable},
        {"postgresql://db1/records?pass%7word=x", C::Unreadable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckConnection(c.text), c.expected) << c.text;
}

TEST(CentralConnection, ABareNameIsAServiceAndAnythingElseIsPassedAsTyped) {
    EXPECT_EQ(ConninfoOf(" records "), "service=records");
    EXPECT_EQ(ConninfoOf("host=db1 dbname=records"), "host=db1 dbname=records");
    EXPECT_EQ(ConninfoOf("postgresql://db1/records"), "postgresql://db1/records");
    EXPECT_EQ(ConninfoOf(""), "");
}

TEST(CentralConnection, TheDefaultStationNameIsTheClientAndTheHost) {
    EXPECT_EQ(DefaultStationName("XYZ Corporation", "ops01"), "XYZ Corporation/ops01");
    EXPECT_EQ(DefaultStationName(" XYZ Corporation ", ""), "XYZ Corporation");
    EXPECT_EQ(DefaultStationName("", "ops01"), "ops01");
}

} // namespace
} // namespace velmora
