#include "standins/engine/credentials.h"

#include <gtest/gtest.h>

#include <string>

using gwserver::decodeCredentials;
using gwserver::decodeCredentialText;

namespace {

// The console's encoding written out step by step on signed characters, apart
// from the stand-in's own encoder, so that the two can check each other.
std::string consoleEncode(const std::string& s)
{
    const int L = static_cast<int>(s.size());
    int lead, trail, extra;
    if (L < 23) {
        lead = 12 - L / 2;
        trail = 23 - lead - L;
        extra = 0;
    } else {
        lead = 1;
        trail = 0;
        extra = L - 22;
    }
    auto wrap = [](int v) { return static_cast<signed char>(static_cast<unsigned char>(v)); };
    std::string out;
    signed char c = L > 2 ? static_cast<signed char>(s[2]) : 0;
    for (int k = 0; k < lead; ++k) {
        const signed char sum = wrap(c + L);
        c = sum <= 126 ? sum : wrap(c + L - 93);
        out += static_cast<char>(c);
    }
    for (int i = 0; i < L; ++i) {
        const signed char sum = wrap(static_cast<signed char>(s[i]) + i + L);
        out += static_cast<char>(sum <= 126 ? sum : wrap(s[i] + i + L - 93));
    }
    c = L > 0 ? static_cast<signed char>(s[L - 1]) : 0;
    for (int k = 0; k < trail; ++k) {
        const signed char sum = wrap(c + L - 3);
        c = sum <= 126 ? sum : wrap(c + L - 96);
        out += static_cast<char>(c);
    }
    out += static_cast<char>(L + 50);
    for (int j = 0; j < extra; ++j) {
        const signed char sum = wrap(static_cast<signed char>(s[22 + j]) + j + L);
        out += static_cast<char>(sum <= 126 ? sum : wrap(s[22 + j] + j + L - 93));
    }
    return out;
}

struct RoundTrip {
    const char* name;
    std::string plain;
    size_t encodedSize;
};

class CredentialRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CredentialRoundTrip, DecodesWhatTheConsoleSends)
{
    const RoundTrip& c = GetParam();
    const std::string encoded = consoleEncode(c.plain);
    EXPECT_EQ(encoded.size(), c.encodedSize);
    const QByteArray wire(encoded.data(), static_cast<qsizetype>(encoded.size()));
    EXPECT_EQ(gwserver::encodeCredentials(QByteArray::fromStdString(c.plain)), wire);
    const auto plain = decodeCredentialText(wire);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->toStdString(), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CredentialRoundTrip,
    ::testing::Values(RoundTrip{"Short", "al,pw", 24},
                      RoundTrip{"Length22", "administrator,secret12", 24},
                      RoundTrip{"Length23", "administrator,secret123", 26},
                      RoundTrip{"Length30", "operations-lead,V3ry~Long|pw!x", 40},
                      RoundTrip{"HighCharactersWrap", "zzz~~~,~~~}}}", 24},
                      // 'I' (73) + 20 + 34 = 127: the one sum that takes the "- 93" branch.
                      RoundTrip{"SumOf127", "aaaaaaaaaaaaaaaaaaaaIaaaaaaaa,abcd", 48},
                      RoundTrip{"CommaInPassword", "bob,a,b,c", 24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Credentials, SplitsNameAndPasswordAtTheFirstComma)
{
    const std::string e = consoleEncode("bob,a,b");
    const auto c = decodeCredentials(QByteArray::fromStdString(e));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->name, QByteArray("bob"));
    EXPECT_EQ(c->password, QByteArray("a,b"));
}

struct BadInput {
    const char* name;
    QByteArray encoded;
};

class CredentialRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(CredentialRejects, MalformedTextIsRefused)
{
    EXPECT_FALSE(decodeCredentials(GetParam().encoded).has_value());
}

QByteArray tampered()
{
    QByteArray e = QByteArray::fromStdString(consoleEncode("admin,gridwarden"));
    e[0] = static_cast<char>(e[0] + 1); // a lead character that the name cannot give
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CredentialRejects,
    ::testing::Values(
        BadInput{"Empty", ""},
        BadInput{"Truncated",
                 QByteArray::fromStdString(consoleEncode("admin,gridwarden")).left(20)},
        BadInput{"TruncatedLong",
                 QByteArray::fromStdString(consoleEncode("administrator,secret123456")).chopped(2)},
        BadInput{"OddLength", QByteArray(27, 'a')},
        BadInput{"LengthMarkOutOfRange", QByteArray(23, 'a') + char(50 + 40)},
        BadInput{"Tampered", tampered()},
        BadInput{"NoComma", QByteArray::fromStdString(consoleEncode("adminpassword"))},
        BadInput{"Huge", QByteArray(100000, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
