/*
 * Checks OAuthSignature against known signed requests and against hand-built cases for the base
 * string, the base URL and the Authorization header parser. Each known case runs baseString() and
 * then sign() with the consumer and token secrets and compares the result with the expected
 * signature.
 */
#include "sandbox/oauth_signature.h"

#include <gtest/gtest.h>

using namespace velmorant::sandbox;

namespace {

// One signed request: method, URL, form parameters, both secrets and the expected signature.
struct Vector
{
    const char *name;
    QByteArray method;
    QByteArray url;
    QList<FormField> parameters;
    QString consumerSecret;
    QString tokenSecret;
    QByteArray signature;
};

// Builds form fields from string literals, taking each name as UTF-8 and the value as raw bytes.
QList<FormField> fields(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QList<FormField> list;
    for (const auto &[name, value] : pairs)
        list.append({QString::fromUtf8(name), QByteArray(value)});
    return list;
}

TEST(OAuthSignature, PublishedVectors)
{
    const Vector vectors[] = {
        {"OAuth Core 1.0 Appendix A", "GET", "http://photos.example.net/photos",
         fields({{"file", "vacation.jpg"},
                 {"size", "original"},
                 {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                 {"oauth_token", "nnpp935s01sl7vtp"},
                 {"oauth_signature_method", "HMAC-SHA1"},
                 {"oauth_timestamp", "1191242096"},
                 {"oauth_nonce", "kllo9940pd9333jh"},
                 {"oauth_version", "1.0"}}),
         "kd94hf93k423kf44", "pfkkdhi9sl3r4s00", "tR3+Ty81lMeYAr/Fid0kMTYa/WM="},
        {"Creating a signature (api.twitter.com)", "POST", "https://api.twitter.com/1.1/statuses/update.json",
         fields({{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"},
                 {"include_entities", "true"},
                 {"oauth_consumer_key", "xvz1evFS4wEEPTGEFPHBog"},
                 {"oauth_nonce", "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg"},
                 {"oauth_signature_method", "HMAC-SHA1"},
                 {"oauth_timestamp", "1318622958"},
                 {"oauth_token", "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd"},
                 {"oauth_version", "1.0"}}),
         "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw", "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE",
         "hCtSmYh+iHYCEqBWrE7C7hYmtUk="},
    };
    for (const Vector &v : vectors) {
        const QByteArray base = OAuthSignature::baseString(v.method, v.url, v.parameters);
        EXPECT_EQ(OAuthSignature::sign(base, v.consumerSecret, v.tokenSecret), v.signature) << v.name;
    }
}

// The lower-case method comes out in upper case, the two "a" fields are sorted by value, and each
// value is encoded once in the parameter string and again with the whole string, so a space
// becomes %20 and then %2520, ',' becomes %252C, '~' stays as it is, and each UTF-8 byte of the
// emoji ends up as %25 followed by two hex digits.
TEST(OAuthSignature, BaseStringEncodesEveryReservedCharacterAndSortsByNameThenValue)
{
    const QByteArray base = OAuthSignature::baseString(
        "post", "http://127.0.0.1:8080/1.1/users/lookup.json",
        {{"user_id", "12,9"}, {"a", "2"}, {"a", "1"}, {"status", QString::fromUtf8("a b+c~😀").toUtf8()}});
    EXPECT_EQ(base,
              "POST&http%3A%2F%2F127.0.0.1%3A8080%2F1.1%2Fusers%2Flookup.json&"
              "a%3D1%26a%3D2%26status%3Da%2520b%252Bc~%25F0%259F%2598%2580%26user_id%3D12%252C9");
}

TEST(OAuthSignature, BaseUrlDropsDefaultPortsAndLowersSchemeAndHost)
{
    // Only the scheme and host are lowered and the default port dropped; the path keeps its
    // escapes and upper-case letters.
    EXPECT_EQ(OAuthSignature::baseUrl("HTTP", "Example.COM:80", "/r%20v/X"), "http://example.com/r%20v/X");
    EXPECT_EQ(OAuthSignature::baseUrl("https", "example.com:443", "/"), "https://example.com/");
    EXPECT_EQ(OAuthSignature::baseUrl("http", "127.0.0.1:8080", "/a"), "http://127.0.0.1:8080/a");
}

TEST(OAuthSignature, ReadsTheAuthorizationHeader)
{
    const auto parsed = OAuthSignature::parseAuthorization(
        R"(OAuth realm="Photos", oauth_consumer_key="key", oauth_callback="http%3A%2F%2F127.0.0.1%3A1%2Fcb", oauth_signature="a%2Bb%3D")");
    ASSERT_TRUE(parsed);
    // realm is kept as one of the four entries, and values are percent-decoded, so the callback
    // reads as a plain URL and the signature as "a+b=".
    ASSERT_EQ(parsed->size(), 4);
    EXPECT_EQ((*parsed)[2].text(), "http://127.0.0.1:1/cb");
    EXPECT_EQ((*parsed)[3].value, "a+b=");
    // A header with any scheme but OAuth gives no result.
    EXPECT_FALSE(OAuthSignature::parseAuthorization("Bearer abc"));
}

} // namespace
