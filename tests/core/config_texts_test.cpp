/*
 * Tests how AppConfigSwift localises remote parameter texts. localizedParameterText picks one
 * language's entry from a JSON object of texts, following the preferred languages.
 * expandParameterReferences replaces %name@ references with the localised texts of fetched
 * parameters, which is why the second test serves values and completes a fetch first.
 */
#include "config_test_support.h"
#include "core/config/app_config_swift.h"

using namespace velmorant;
using namespace velmorant::test;
using platform::RemoteConfigSource;
using platform::RemoteConfigValue;

using ConfigTexts = ConfigServerTest;

TEST_F(ConfigTexts, PerLanguageTextsFollowThePreferredLanguage)
{
    // The configuration is never fetched here; each case passes its own value in.
    AppConfigSwift config(launch("2.0"));
    const QString enPt = R"({"en":"E","pt":"P"})";
    struct Case
    {
        QStringList languages;
        QString text;
        std::optional<QString> expected;
    };
    // Per these cases, a text counts as per-language only when it starts exactly with {"en": and
    // every value is a string; otherwise the raw text is returned. Lookup tries the full tag
    // first, then the part before the first - or _, then en. For example, pt-BR against
    // {"en":"E","pt":"P"} finds no pt-BR key, falls to pt and gives P.
    const Case cases[] = {
        {{"pt-BR", "en"}, enPt, "P"}, // base language
        {{"de-DE"}, enPt, "E"}, // English as the last resort
        {{"pt-BR"}, R"({"en":"E","pt-BR":"B","pt":"P"})", "B"}, // the full tag first
        {{"zh_Hant_TW"}, R"({"en":"E","zh":"Z"})", "Z"}, // "_" separates too
        {{}, enPt, enPt}, // no preferred language: raw
        {{"pt-BR"}, R"({"pt":"P","en":"E"})", R"({"pt":"P","en":"E"})"}, // "en" is not the first key
        {{"pt-BR"}, R"({ "en":"E","pt":"P"})", R"({ "en":"E","pt":"P"})"},
        {{"pt-BR"}, R"({"en":"E","pt":1})", R"({"en":"E","pt":1})"}, // not all texts
        {{"pt-BR"}, R"({"en":"E","pt":"P")", R"({"en":"E","pt":"P")"}, // not JSON
        {{"pt-BR"}, "Plain text", "Plain text"},
        {{"pt-BR"}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.languages.join(",") + " " + c.text).toStdString());
        config.setPreferredLanguages(c.languages);
        EXPECT_EQ(config.localizedParameterText(RemoteConfigValue(c.text, RemoteConfigSource::remote)),
                  c.expected);
    }
    // A value whose source is none gives nullopt even when it carries a text.
    EXPECT_EQ(config.localizedParameterText(RemoteConfigValue(std::nullopt, RemoteConfigSource::none)),
              std::nullopt);
    EXPECT_EQ(config.localizedParameterText(RemoteConfigValue("x", RemoteConfigSource::none)), std::nullopt);
}

TEST_F(ConfigTexts, ReferencesAreReplacedByTheLocalizedTextsOfTheirParameters)
{
    serve({{"name", "World"},
           {"a", "A"},
           {"pointer", "%name@"},
           {"greeting", R"({"en":"Hello","pt":"Olá"})"},
           {"empty", ""}});
    auto configuration = launch("2.0");
    // The fetch must activate without error before references can resolve against the served
    // values.
    ASSERT_EQ(runToEnd([&](auto done) { configuration->fetchAndActivate(done); }), std::nullopt);
    AppConfigSwift config(configuration);
    config.setPreferredLanguages(QStringList {"pt-BR"});

    // Per these cases, a name holding an underscore, or no name at all, is not a reference, and a
    // lone % is left alone.
    const QList<QPair<QString, QString>> cases {
        {"Hi %name@!", "Hi World!"},
        {"%a@ and %missing@", "A and %missing@"}, // a reference without text stays
        {"%missing@ and %a@", "%missing@ and A"},
        {"%pointer@", "%name@"}, // inserted texts are not scanned again
        {"%greeting@, %name@", "Olá, World"}, // per-language values
        {"%a@%a@%a@", "AAA"},
        {"[%empty@]", "[]"}, // an empty text is a text
        {"%TOSVersion@", "1.0.2"}, // the default stands in, in default mode
        {"%a_b@ %@ 100%", "%a_b@ %@ 100%"}, // not references
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(config.expandParameterReferences(RemoteConfigValue(text, RemoteConfigSource::remote)),
                  expected);
    }
    // An unknown parameter gives a value without text, and expanding it gives nullopt rather than
    // an empty string.
    EXPECT_EQ(config.expandParameterReferences(config.remoteParameterValue("unknown")), std::nullopt);
}
