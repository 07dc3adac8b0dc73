#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace velmorant::platform {

/// The user defaults: a typed key-value store kept in a SQLite file, one type-tagged value per key (see
/// TaggedValueCodec for the supported types). Every value comes back with its exact type, also after a
/// restart. Safe from any thread.
///
/// Reads come from memory. A write changes memory and returns at once; the defaults' own queue puts it
/// into the file straight away, together with whatever else changed meanwhile, in one transaction that
/// rewrites only the keys that changed. Once committed a value survives the end of the process, killed
/// or not, and a crash or power loss leaves the file with either the old or the new values.
/// synchronize() waits for that commit; closing and quitting the app wait for it too.
///
/// A damaged file is not lost in one piece: the values that can still be read are kept, the damaged
/// file is put aside as <file>.damaged, and a new file starts with what was read.
class UserDefaults
{
public:
    /// Opens the store kept in `filePath` (making its folder for the owner alone), reading what it holds.
    /// An empty path, or a file that cannot be written, keeps values in memory only, and every write then
    /// reports failure.
    explicit UserDefaults(QString filePath);
    /// Puts the last changes into the file and closes it.
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    /// The app's shared store, in <preferences folder>/<bundle identifier>.sqlite. It is synchronised
    /// when the application quits.
    static UserDefaults &standard();
    static QString standardFilePath();
    /// Forgets the shared store, so that the next standard() opens the file of the current environment
    /// (each test has its own HOME). References to the old store must not be used afterwards.
    static void resetStandardForTesting();

    const QString &filePath() const;

    /// The stored value, or an invalid QVariant when the key is not set.
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    /// Every key, in sorted order.
    QStringList keys() const;

    /// Stores the value; it reaches the file shortly after. False when the type is not supported
    /// (nothing changes) or when there is no file to write (the value is kept for this run only).
    bool set(const QString &key, const QVariant &value);
    /// Removes the key; false when there is no file to write.
    bool remove(const QString &key);
    /// Removes every key; false when there is no file to write.
    bool removeAll();
    /// Waits until the file holds every change made so far; false when it could not be written.
    bool synchronize();

    static bool isSupported(const QVariant &value);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
