#pragma once

#include "platform/foundation/localization.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace velmorant::test {

/// A localization table's texts from (key, text) pairs.
inline QJsonObject tableTexts(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QJsonObject object;
    for (const auto &[key, text] : pairs)
        object.insert(QString::fromUtf8(key), QString::fromUtf8(text));
    return object;
}

/// Localization tables written into the test's HOME, read instead of the bundle's for the lifetime of the
/// object, with the given preferred languages. Restores the bundle and the system's languages afterwards.
class ScopedLocalization
{
public:
    struct Table
    {
        QString language;
        QString name;
        QJsonObject texts;
    };

    ScopedLocalization(const QStringList &preferredLanguages, const QList<Table> &tables)
    {
        const QString root = testHome() + QStringLiteral("/l10n");
        for (const Table &table : tables) {
            const QString folder = root + QLatin1Char('/') + table.language + QStringLiteral(".lproj");
            QDir().mkpath(folder);
            QFile file(folder + QLatin1Char('/') + table.name + QStringLiteral(".json"));
            if (file.open(QIODevice::WriteOnly))
                file.write(QJsonDocument(table.texts).toJson());
        }
        QDir().mkpath(root);
        platform::Localization::setResourceRootForTesting(root);
        platform::Localization::setPreferredLanguagesForTesting(preferredLanguages);
    }

    ~ScopedLocalization()
    {
        platform::Localization::setResourceRootForTesting({});
        platform::Localization::setPreferredLanguagesForTesting(std::nullopt);
    }

    ScopedLocalization(const ScopedLocalization &) = delete;
    ScopedLocalization &operator=(const ScopedLocalization &) = delete;
};

/// The bundle's own tables, read with the given preferred languages.
class ScopedPreferredLanguages
{
public:
    explicit ScopedPreferredLanguages(const QStringList &languages)
    {
        platform::Localization::setPreferredLanguagesForTesting(languages);
    }
    ~ScopedPreferredLanguages() { platform::Localization::setPreferredLanguagesForTesting(std::nullopt); }

    ScopedPreferredLanguages(const ScopedPreferredLanguages &) = delete;
    ScopedPreferredLanguages &operator=(const ScopedPreferredLanguages &) = delete;
};

} // namespace velmorant::test
