#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant::platform {

/// The bundle's localized texts: one folder "<language>.lproj" per language under the resource root, each
/// holding tables "<table>.json" (a flat JSON object from key to text). Tables are read once and cached;
/// every function is safe from any thread.
class Localization
{
public:
    /// The text of the key in the table of that language's folder, or `valueForMissing` when the folder,
    /// the table or the key is missing.
    static QString localizedString(const QString &key, const QString &valueForMissing, const QString &table,
                                   const QString &language);
    /// Whether the bundle has a folder for the language.
    static bool hasLanguage(const QString &language);
    /// The languages that have a folder, sorted.
    static QStringList availableLanguages();
    /// The first of the system's preferred languages (full tag, then its base language) that has a folder;
    /// "en" when none has.
    static QString currentLanguage();
    /// The system's preferred languages, first preferred first, as language tags ("zh-Hans-CN"); may be
    /// empty.
    static QStringList preferredLanguages();

    /// Replaces the system's preferred languages; nullopt goes back to the system's.
    static void setPreferredLanguagesForTesting(std::optional<QStringList> languages);
    /// Reads the folders from another root with the same layout; an empty path goes back to the bundle's.
    static void setResourceRootForTesting(const QString &path);
};

} // namespace velmorant::platform
