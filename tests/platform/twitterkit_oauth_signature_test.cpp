/*
 * Checks OAuth1Signer's two static helpers against fixed expected outputs: signatureBaseString,
 * which builds the base string from a method, an address and decoded form fields, and hmacSha1,
 * which signs such a string. The first test runs a table of requests through the base string
 * alone, covering method and scheme case, default ports, empty paths, repeated names, sort order
 * and double percent-encoding. The second chains both helpers, as signing does, and compares
 * Base64 signatures.
 */
#include "platform/twitterkit/oauth1_signer.h"

#include <gtest/gtest.h>

using velmorant::platform::FormFields;
using velmorant::platform::OAuth1Signer;

namespace {

// In the first case the query value of b5, "%3D%253D", is decoded to "=%3D", encoded once to
// "%3D%253D" as a parameter and again to "%253D%25253D" in the base string; a3 comes once from the
// query ("a") and once from the form ("2 q"), and "2%20q" sorts before "a".
TEST(TwitterKitOAuthSignature, BaseStringsFollowTheRfc)
{
    const struct
    {
        const char *name;
        QByteArray method;
        QString url;
        // Form fields, given decoded; the signer merges them with the address's query before
        // encoding and sorting.
        FormFields parameters;
        // Method, encoded address and encoded parameter string joined by "&"; with no parameters
        // the string ends in a bare "&".
        QByteArray base;
    } cases[] = {
        // RFC 5849, section 3.4.1.1: the query read as a form, the body "c2&a3=2+q" (decoded here), and a3
        // twice, ordered by value.
        {"the RFC's example",
         "POST",
         "http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
         {{"c2", ""},
          {"a3", "2 q"},
          {"oauth_consumer_key", "9djdj82h48djs9d2"},
          {"oauth_token", "kkg2d1bg8f75shh5"},
          {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", "137131201"},
          {"oauth_nonce", "7d8f3e4a"}},
         "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%"
         "26c%"
         "2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_"
         "method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5"},
        {"an explicit default port is dropped (https)",
         "GET",
         "https://api.example.com:443/1.1/x.json?a=1",
         {},
         "GET&https%3A%2F%2Fapi.example.com%2F1.1%2Fx.json&a%3D1"},
        {"an explicit default port is dropped (http), the scheme is lowered",
         "get",
         "HTTP://Example.COM:80/r%20v/X",
         {},
         "GET&http%3A%2F%2Fexample.com%2Fr%2520v%2FX&"},
        {"another port stays, an empty path is the root",
         "GET",
         "http://127.0.0.1:8080",
         {},
         "GET&http%3A%2F%2F127.0.0.1%3A8080%2F&"},
        {"https on port 80 keeps it",
         "GET",
         "https://example.com:80/",
         {},
         "GET&https%3A%2F%2Fexample.com%3A80%2F&"},
        {"a name repeated three times is ordered by value",
         "GET",
         "http://example.com/?a=2&a=3&a=1",
         {},
         "GET&http%3A%2F%2Fexample.com%2F&a%3D1%26a%3D2%26a%3D3"},
        {"names are ordered as encoded",
         "POST",
         "http://example.com/",
         {{QString::fromUtf8("a\xc3\xa9"), "1"}, {"a~", "2"}, {"a b", "3"}},
         "POST&http%3A%2F%2Fexample.com%2F&a%2520b%3D3%26a%25C3%25A9%3D1%26a~%3D2"},
        {"reserved characters and emoji in values",
         "POST",
         "http://example.com/1.1/users/lookup.json",
         {{"user_id", "12,9"}, {"status", QString::fromUtf8("a b+c~\xf0\x9f\x98\x80")}},
         "POST&http%3A%2F%2Fexample.com%2F1.1%2Fusers%2Flookup.json&status%3Da%2520b%252Bc~%25F0%259F%2598%"
         "2580%26user_id%3D12%252C9"},
    };
    // Ordering compares encoded bytes: "a b", "aé" and "a~" become "a%20b", "a%C3%A9" and "a~",
    // and since '%' sorts below '~' and '2' below 'C', that is the expected order.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the lowered-scheme case the path keeps "%20" encoded, so it shows as "%2520", while
        // the host is lowered and ":80" dropped.
        EXPECT_EQ(OAuth1Signer::signatureBaseString(c.method, QUrl(c.url), c.parameters), c.base);
    }
}

// hmacSha1 takes the base string, then the consumer secret and the token secret; any change to
// encoding, ordering or key building changes these signatures.
TEST(TwitterKitOAuthSignature, PublishedSignaturesAreReproduced)
{
    // OAuth Core 1.0, Appendix A.
    EXPECT_EQ(OAuth1Signer::hmacSha1(
                  OAuth1Signer::signatureBaseString("GET", QUrl("http://photos.example.net/photos"),
                                                    {{"file", "vacation.jpg"},
                                                     {"size", "original"},
                                                     {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                                                     {"oauth_token", "nnpp935s01sl7vtp"},
                                                     {"oauth_signature_method", "HMAC-SHA1"},
                                                     {"oauth_timestamp", "1191242096"},
                                                     {"oauth_nonce", "kllo9940pd9333jh"},
                                                     {"oauth_version", "1.0"}}),
                  "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"),
              "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    // Twitter's "Creating a signature", with the query on the address and the status in the form.
    EXPECT_EQ(OAuth1Signer::hmacSha1(
                  OAuth1Signer::signatureBaseString(
                      "POST", QUrl("https://api.twitter.com/1.1/statuses/update.json?include_entities=true"),
                      {{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"},
                       {"oauth_consumer_key", "xvz1evFS4wEEPTGEFPHBog"},
                       {"oauth_nonce", "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg"},
                       {"oauth_signature_method", "HMAC-SHA1"},
                       {"oauth_timestamp", "1318622958"},
                       {"oauth_token", "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd"},
                       {"oauth_version", "1.0"}}),
                  "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw", "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"),
              "hCtSmYh+iHYCEqBWrE7C7hYmtUk=");
}

} // namespace
