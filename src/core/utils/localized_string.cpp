#include "localized_string.h"

#include "platform/foundation/localization.h"

namespace velmorant {

using platform::Localization;

QString getLocalizedString(const QString &key, const QString &table, const QList<Platform> &platforms,
                           const QString &defaultText, const QStringList &replacementPairs)
{
    const QString effectiveKey
        = containsPlatform(platforms, Platform::twitter) ? key + QStringLiteral(".Twitter") : key;
    const bool hasDefault = !defaultText.isEmpty();
    // The marker tells "no table has the key" apart from any real text, including an empty one.
    const QString marker = QStringLiteral("**") + key + QStringLiteral("**");

    const QString english = Localization::localizedString(effectiveKey, hasDefault ? defaultText : marker,
                                                          table, QStringLiteral("en"));
    QString text
        = Localization::localizedString(effectiveKey, english, table, Localization::currentLanguage());
    if (!hasDefault && text == marker)
        return QString();

    for (qsizetype i = 0; i + 1 < replacementPairs.size(); i += 2) {
        // An empty text to find matches nowhere (QString::replace would insert between every character).
        if (!replacementPairs[i].isEmpty())
            text.replace(replacementPairs[i], replacementPairs[i + 1]);
    }
    return text;
}

} // namespace velmorant
