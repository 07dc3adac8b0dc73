#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace velmorant::platform {

/// The app's own folders on disk. Everything the app writes lives under its data root
/// ($VELMORANT_DATA_HOME, else $XDG_DATA_HOME/velmorant) or in its caches folder; the user's own
/// folders (~/Documents among them) are never used. The environment is read on every call.
/// A folder is empty when it cannot be known (no usable data root).
class AppFolders
{
public:
    static QString dataRoot();
    static QString applicationSupportFolder(); // <data root>/Application Support
    static QString documentsFolder(); // <data root>/Documents
    /// $XDG_CACHE_HOME/velmorant, or <data root>/Caches when VELMORANT_DATA_HOME is set.
    static QString cachesFolder();
    static QString preferencesFolder(); // <data root>/Preferences

    /// Makes the folder and any missing folder above it, for the owner alone (0700). Folders of the app
    /// that exist already (the data root, the caches folder and what lies inside them, links excepted)
    /// are narrowed to the owner too, so that a folder made by an earlier version does not stay open to
    /// others. True when the folder exists afterwards.
    static bool makePrivateFolder(const QString &path);

    /// Writes the bytes as the whole file, for the owner alone (0600) whatever the umask, in a private
    /// folder (above). The file is replaced at once when everything is written; until then, and on a
    /// failure, it stays as it was. True when the file holds the bytes.
    static bool writePrivateFile(const QString &path, const QByteArray &bytes);

    enum class Deletion {
        Refused, // not strictly inside the app's folders, or not an absolute path
        NotListable, // inside, but missing or unreadable: nothing was removed
        Done, // every item was tried; items that could not be removed are left in place
    };

    /// Removes every item directly inside the folder, going on after an item that cannot be removed.
    /// Only folders strictly inside the data root or the caches folder are emptied, judged on the path
    /// with every link resolved. The folder checked is the folder emptied: it is opened without following
    /// links and emptied through its handle, so links found inside (or swapped in meanwhile) are removed
    /// as links, never followed.
    static Deletion deleteContentsOfDirectory(const QString &path);

    /// For tests: called with a folder's path just before deletion opens it (the checked folder, then
    /// each folder inside it), so that a test can swap it for a link at that moment. Empty to remove.
    static void setBeforeOpeningFolderHook(std::function<void(const QString &path)> hook);
};

} // namespace velmorant::platform
