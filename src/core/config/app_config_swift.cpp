/*
 * Implements the newer configuration facade over the shared RemoteConfiguration, tagged with the
 * newer facade, and adds text handling on top of its values. The per-language choice picks one
 * text out of a JSON object of texts. Expansion replaces each %name@ reference by looking the name
 * up again as key text and passing that value through the per-language choice. The
 * preferred-language override is this class's only state of its own and is guarded by a mutex,
 * while fetches go straight to RemoteConfiguration.
 */
#include "app_config_swift.h"

#include "core/utils/regular_expression.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace velmorant {

using Facade = RemoteConfiguration::Facade;
using platform::RemoteConfigValue;

namespace {
// A per-language object: only texts that open with the "en" key are read as one.
const QString kPerLanguagePrefix = QStringLiteral(R"({"en")");
const QString kEnglishKey = QStringLiteral("en");

// Yields an object only when the text parses as a JSON object whose every value is a string.
// Anything else makes the caller fall back to the raw text.
std::optional<QJsonObject> objectOfTexts(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!std::all_of(object.begin(), object.end(), [](const QJsonValue &v) { return v.isString(); }))
        return std::nullopt;
    return object;
}

// Matches '%', then one or more ASCII letters or digits, then '@', and captures the name between
// them. A name containing '_' or any other character is never matched. The expression is built
// once, on first use.
const QRegularExpression &parameterReference()
{
    static const QRegularExpression expression
        = std::get<QRegularExpression>(makeRegularExpression(QStringLiteral("%([A-Za-z0-9]+)@")));
    return expression;
}
} // namespace

AppConfigSwift::AppConfigSwift(std::shared_ptr<RemoteConfiguration> configuration)
    : m_configuration(std::move(configuration))
{}

AppConfigSwift &AppConfigSwift::shared()
{
    static AppConfigSwift instance(RemoteConfiguration::shared());
    return instance;
}

bool AppConfigSwift::useDefaultConfig() const
{
    return m_configuration->useDefaultConfig(Facade::newer);
}

RemoteConfigValue AppConfigSwift::remoteParameterValue(const QString &key) const
{
    // The newer facade always has a value: the service's when no default stands in.
    return m_configuration->value(Facade::newer, key).value_or(RemoteConfigValue());
}

RemoteConfigValue AppConfigSwift::remoteParameterValue(Parameter parameter) const
{
    return remoteParameterValue(parameter.rawValue());
}

std::optional<QJsonValue> AppConfigSwift::remoteParameterJSON(Parameter parameter) const
{
    return m_configuration->json(Facade::newer, parameter.rawValue());
}

std::optional<QString> AppConfigSwift::localizedParameterText(const RemoteConfigValue &value) const
{
    // A value with no source or no text has nothing to localise.
    if (value.source() == platform::RemoteConfigSource::none || !value.text())
        return std::nullopt;
    const QString &text = *value.text();
    // Only a text beginning exactly with {"en" is tried, so a space before the key or a different
    // first key returns the text unchanged. A text that fails to parse, an object with a
    // non-string value, or an empty language list also returns the text as it is.
    if (!text.startsWith(kPerLanguagePrefix))
        return text;
    const std::optional<QJsonObject> texts = objectOfTexts(text);
    if (!texts)
        return text;
    const QStringList languages = preferredLanguages();
    if (languages.isEmpty())
        return text;
    // Only the first preferred language is consulted; later ones are never tried.
    const QString &language = languages.first();
    if (texts->contains(language))
        return texts->value(language).toString();
    // For {"en":"Hi","pt":"Oi"} with first language pt-BR, there is no pt-BR key, so the piece
    // before '-' gives pt and the result is "Oi". For de-DE, neither de-DE nor de is present, so
    // "en" gives "Hi".
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList pieces = language.split(separators, Qt::SkipEmptyParts);
    if (!pieces.isEmpty() && texts->contains(pieces.first()))
        return texts->value(pieces.first()).toString();
    if (texts->contains(kEnglishKey))
        return texts->value(kEnglishKey).toString();
    return std::nullopt;
}

std::optional<QString> AppConfigSwift::expandParameterReferences(const RemoteConfigValue &value) const
{
    if (!value.text())
        return std::nullopt;
    QString result = *value.text();
    QList<QRegularExpressionMatch> matches;
    // All references are found in the original text before any replacement. Text brought in by a
    // replacement is therefore not scanned again, and a %name@ inside it stays literal.
    for (auto it = parameterReference().globalMatch(result); it.hasNext();)
        matches.append(it.next());
    // From the last match to the first, so that the ranges found in the original text stay valid.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        // The captured name is looked up as key text, so any key works, not only listed
        // parameters. For example, "%text@ %hashtags@ %CTA@" asks for the keys text, hashtags and
        // CTA.
        const std::optional<QString> replacement
            = localizedParameterText(remoteParameterValue(match->captured(1)));
        if (replacement)
            result.replace(match->capturedStart(0), match->capturedLength(0), *replacement);
    }
    return result;
}

void AppConfigSwift::fetchWithTimeout(Completion completion)
{
    m_configuration->fetchWithTimeout(std::move(completion));
}

void AppConfigSwift::fetchAndActivate(Completion completion)
{
    m_configuration->fetchAndActivate(std::move(completion));
}

QStringList AppConfigSwift::preferredLanguages() const
{
    {
        // The override is read under the lock, but the system's list is read only after the lock
        // is released.
        std::lock_guard lock(m_mutex);
        if (m_preferredLanguages)
            return *m_preferredLanguages;
    }
    return QLocale::system().uiLanguages();
}

void AppConfigSwift::setPreferredLanguages(std::optional<QStringList> languages)
{
    std::lock_guard lock(m_mutex);
    m_preferredLanguages = std::move(languages);
}

} // namespace velmorant
