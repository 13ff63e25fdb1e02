/*
 * Tests isLogInOf by encoding "name,password" text with encodeCredentials, as a client would send
 * it, and matching it against a stored lower-case user and password, one parameterised case per
 * situation. The accepted cases cover names in any case or with blanks around them, a non-ASCII
 * name, commas in the password, longer texts and the tilde that folds onto the bang's byte. The
 * refused cases cover wrong parts as well as inputs whose shape is wrong. PrintTo and the name
 * generator make each case show up by its name.
 */
#include "standins/engine/credentials.h"

#include <gtest/gtest.h>

using gwserver::encodeCredentials;
using gwserver::isLogInOf;

namespace {

struct LogInCase {
    const char* name;
    QByteArray encoded;
    QString user; // as the engine keeps it: lower case
    QByteArray password;
    bool matches;
};

// gtest finds this overload by argument-dependent lookup and prints the case name instead of
// dumping the struct's bytes.
void PrintTo(const LogInCase& c, std::ostream* os)
{
    *os << c.name;
}

class CredentialMatch : public ::testing::TestWithParam<LogInCase> {};

TEST_P(CredentialMatch, AgainstOneUser)
{
    EXPECT_EQ(isLogInOf(GetParam().encoded, GetParam().user, GetParam().password),
              GetParam().matches);
}

QByteArray sent(const QByteArray& plain)
{
    return encodeCredentials(plain);
}

QByteArray tampered()
{
    QByteArray e = sent("admin,gridwarden");
    e[0] = char(e[0] + 1); // a lead character that the name cannot give
    return e;
}

// The texts for Length23 and Length41 have 13 + 1 + 9 = 23 and 20 + 1 + 20 = 41 characters. The
// name ends at the first comma, so "a,b,c" gives name a and password "b,c", which fails for user
// "a,b", while "bob,a,b" passes with password "a,b". The empty, truncated, odd-length, tampered,
// plain-text and 100000-byte inputs must all be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CredentialMatch,
    ::testing::Values(
        LogInCase{"Exact", sent("admin,gridwarden"), "admin", "gridwarden", true},
        LogInCase{"NameInCapitals", sent("ADMIN,gridwarden"), "admin", "gridwarden", true},
        LogInCase{"NameInMixedCase", sent("aDmIn,gridwarden"), "admin", "gridwarden", true},
        LogInCase{"BlanksAroundName", sent("  Admin ,gridwarden"), "admin", "gridwarden", true},
        LogInCase{"NonAsciiName", sent("Zo\xcb,pw"), QString::fromLatin1("zo\xeb"), "pw", true},
        LogInCase{"CommaInPassword", sent("bob,a,b"), "bob", "a,b", true},
        LogInCase{"Length23", sent("administrator,secret123"), "administrator", "secret123", true},
        LogInCase{"Length41", sent("administrator-of-ups,secret-password-1234"),
                  "administrator-of-ups", "secret-password-1234", true},
        // "~" in the password folds back by 93 onto the byte that "!" gives unfolded: the
        // engine cannot tell the two apart, and must not refuse the user who typed "~".
        LogInCase{"TildeInPassword", sent("bob,pa~ss"), "bob", "pa~ss", true},
        LogInCase{"BangSharesTheTildesByte", sent("bob,pa!ss"), "bob", "pa~ss", true},
        LogInCase{"PasswordIsCaseSensitive", sent("admin,GRIDWARDEN"), "admin", "gridwarden",
                  false},
        LogInCase{"WrongPassword", sent("admin,gridwarde"), "admin", "gridwarden", false},
        LogInCase{"OtherUser", sent("guest,gridwarden"), "admin", "gridwarden", false},
        LogInCase{"LongerName", sent("admins,gridwarden"), "admin", "gridwarden", false},
        LogInCase{"NameCannotHoldAComma", sent("a,b,c"), "a,b", "c", false},
        LogInCase{"Empty", "", "admin", "gridwarden", false},
        LogInCase{"Truncated", sent("admin,gridwarden").left(20), "admin", "gridwarden", false},
        LogInCase{"TruncatedLong", sent("administrator,secret123456").chopped(2), "administrator",
                  "secret12345", false},
        LogInCase{"OddLength", QByteArray(27, 'a'), "admin", "gridwarden", false},
        LogInCase{"LengthMarkOutOfRange", QByteArray(23, 'a') + char(50 + 40), "admin",
                  "gridwarden", false},
        LogInCase{"Tampered", tampered(), "admin", "gridwarden", false},
        LogInCase{"PlainText", "admin,gridwarden", "admin", "gridwarden", false},
        LogInCase{"Huge", QByteArray(100000, 'a'), "admin", "gridwarden", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
