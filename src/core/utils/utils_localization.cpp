/*
 * Older lookups in the "Velmorant" table that fall back from the current language to English and
 * in the end to the key itself. getLocalizedString adds a lookup in "OverrideLocalizable" in the
 * current language, whose default is the result of that chain.
 */
#include "platform/foundation/localization.h"
#include "utils.h"

namespace velmorant {

using platform::Localization;

namespace {
const QString kTable = QStringLiteral("Velmorant");
const QString kOverrideTable = QStringLiteral("OverrideLocalizable");
const QString kEnglish = QStringLiteral("en");
} // namespace

// The older lookups give the key itself for a text that no table has.

std::optional<QString> Utils::getLocalizedStringOfDefaultLanguage(const QString &key)
{
    // Without English there is no answer at all, rather than the key.
    if (!Localization::hasLanguage(kEnglish))
        return std::nullopt;
    return Localization::localizedString(key, key, kTable, kEnglish);
}

QString Utils::getLocalizedStringWithFallbackToDefaultLanguage(const QString &key)
{
    // The English text becomes the default of the current-language lookup: a key missing in the
    // current language but present in English gives the English text, and a key missing in both
    // gives the key.
    const QString english = Localization::localizedString(key, key, kTable, kEnglish);
    return Localization::localizedString(key, english, kTable, Localization::currentLanguage());
}

std::optional<QString>
Utils::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        QString text = getLocalizedStringWithFallbackToDefaultLanguage(key);
        // A result equal to its key counts as not found, so a real text that equals its key is
        // skipped; an empty list gives nullopt.
        if (text != key)
            return text;
    }
    return std::nullopt;
}

QString Utils::getLocalizedString(const QString &key)
{
    // The whole fallback chain is evaluated first, even when the override table has the text.
    return Localization::localizedString(key, getLocalizedStringWithFallbackToDefaultLanguage(key),
                                         kOverrideTable, Localization::currentLanguage());
}

} // namespace velmorant
