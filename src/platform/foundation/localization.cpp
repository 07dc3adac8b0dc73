/*
 * Serves localized texts from JSON tables under a resource root, with one "<language>.lproj"
 * folder per language. A single process-wide State, guarded by its mutex, caches the folder list
 * and every table read; the *Locked helpers expect the caller to hold that mutex. localizedString
 * checks the language against the folder list before loading a table, so an unknown language never
 * reaches the disk. The testing setters replace the preferred languages or the root, and changing
 * the root drops both caches.
 */
#include "localization.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <memory>
#include <mutex>

namespace velmorant::platform {

namespace {
using Table = QHash<QString, QString>;

const QString kBundleRoot = QStringLiteral(":/l10n");
const QString kFolderSuffix = QStringLiteral(".lproj");

struct State
{
    std::mutex mutex;
    QString root = kBundleRoot;
    std::optional<QStringList> preferredLanguages;
    std::optional<QStringList> availableLanguages;
    // Tables that are missing or unreadable are cached as empty tables too, so a failed read is
    // not retried until the root changes.
    QHash<QString, std::shared_ptr<const Table>> tables; // "<language>/<table>"
};

State &state()
{
    static State s;
    return s;
}

std::shared_ptr<const Table> readTable(const QString &path)
{
    auto table = std::make_shared<Table>();
    QFile file(path);
    // Every failure yields an empty table rather than null, so callers can always dereference the
    // result and fall back to valueForMissing.
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("Localization table %s is not a JSON object: %s", qPrintable(path),
                 qPrintable(error.errorString()));
        return table;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are not strings, such as numbers or nested objects, are dropped without a
        // warning.
        if (it.value().isString())
            table->insert(it.key(), it.value().toString());
    }
    return table;
}

// Called with the state's mutex held.
std::shared_ptr<const Table> tableLocked(State &s, const QString &language, const QString &table)
{
    const QString cacheKey = language + QLatin1Char('/') + table;
    if (auto it = s.tables.constFind(cacheKey); it != s.tables.constEnd())
        return *it;
    auto loaded = readTable(s.root + QLatin1Char('/') + language + kFolderSuffix + QLatin1Char('/') + table
                            + QStringLiteral(".json"));
    s.tables.insert(cacheKey, loaded);
    return loaded;
}

QStringList availableLanguagesLocked(State &s)
{
    if (!s.availableLanguages) {
        QStringList languages;
        // Only directories whose names end in ".lproj" count, sorted by name; chopping the suffix
        // turns "de.lproj" into "de".
        const QStringList folders = QDir(s.root).entryList({QLatin1Char('*') + kFolderSuffix},
                                                           QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &folder : folders)
            languages.append(folder.chopped(kFolderSuffix.size()));
        // Computed once; folders added later are not seen until setResourceRootForTesting resets
        // the cache.
        s.availableLanguages = languages;
    }
    return *s.availableLanguages;
}

// The folder names a preferred language can match, most specific first: "pt_BR" tries "pt_BR", "pt-BR", "pt".
QStringList candidatesFor(const QString &tag)
{
    QStringList candidates {tag};
    QString dashed = tag;
    dashed.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (!candidates.contains(dashed))
        candidates.append(dashed);
    const QString base = dashed.section(QLatin1Char('-'), 0, 0);
    // base is empty only when the tag starts with a separator, and it is skipped in that case.
    if (!base.isEmpty() && !candidates.contains(base))
        candidates.append(base);
    return candidates;
}
} // namespace

QString Localization::localizedString(const QString &key, const QString &valueForMissing,
                                      const QString &table, const QString &language)
{
    State &s = state();
    std::shared_ptr<const Table> texts;
    {
        std::lock_guard lock(s.mutex);
        if (!availableLanguagesLocked(s).contains(language))
            return valueForMissing;
        texts = tableLocked(s, language, table);
    }
    // The lookup runs outside the lock. The shared_ptr keeps the table alive even if a concurrent
    // root change clears the cache.
    return texts->value(key, valueForMissing);
}

bool Localization::hasLanguage(const QString &language)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    return availableLanguagesLocked(s).contains(language);
}

QStringList Localization::availableLanguages()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    return availableLanguagesLocked(s);
}

QStringList Localization::preferredLanguages()
{
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.preferredLanguages)
            return *s.preferredLanguages;
    }
    // The system locale is queried on every call and is not cached.
    return QLocale::system().uiLanguages();
}

QString Localization::currentLanguage()
{
    State &s = state();
    QStringList available;
    {
        std::lock_guard lock(s.mutex);
        available = availableLanguagesLocked(s);
    }
    // preferredLanguages takes the mutex itself, so it must run after the block above has released
    // it; std::mutex is not recursive.
    const QStringList preferred = preferredLanguages();
    for (const QString &tag : preferred) {
        for (const QString &candidate : candidatesFor(tag)) {
            if (available.contains(candidate))
                return candidate;
        }
    }
    // With preferred ["pt_BR"] and folders ["en", "pt"], the candidates "pt_BR" and "pt-BR" miss
    // and "pt" is returned. When nothing matches, "en" is returned even if no "en" folder exists.
    return QStringLiteral("en");
}

void Localization::setPreferredLanguagesForTesting(std::optional<QStringList> languages)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.preferredLanguages = std::move(languages);
}

void Localization::setResourceRootForTesting(const QString &path)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.root = path.isEmpty() ? kBundleRoot : path;
    s.availableLanguages.reset();
    s.tables.clear();
}

} // namespace velmorant::platform
