/*
 * Keeps key/value state in two layers. In-memory globals live in a map on the shared Utils
 * instance, guarded by its mutex. Persistent values are written to and read from the platform's
 * standard user defaults. Writing an invalid QVariant removes the key in either layer, so an empty
 * value is never stored. The typed getters convert whatever is stored, so a missing key reads as
 * false, 0 or 0.0.
 */
#include "platform/settings/user_defaults.h"
#include "utils.h"

namespace velmorant {

using platform::UserDefaults;

Utils &Utils::sharedInstance()
{
    static Utils instance;
    return instance;
}

void Utils::setGlobalVariable(const QString &key, const QVariant &value)
{
    Utils &shared = sharedInstance();
    // The lock covers both insert and remove, so setters on different threads cannot interleave on
    // the map.
    std::lock_guard lock(shared.m_mutex);
    if (value.isValid())
        shared.m_globalVariables.insert(key, value);
    else
        shared.m_globalVariables.remove(key);
}

QVariant Utils::getGlobalVariable(const QString &key)
{
    Utils &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    // A missing key gives an invalid QVariant, the same as a key that was removed.
    return shared.m_globalVariables.value(key);
}

QVariantMap Utils::globalVariables() const
{
    std::lock_guard lock(m_mutex);
    // Copies the map under the lock, so the caller gets a snapshot that later writes do not
    // change.
    return m_globalVariables;
}

// Every change of the user defaults is on its way to the file when set() or remove() returns, without
// the caller waiting for the disk: that is the synchronisation that follows each write here.
void Utils::setPersistentVariable(const QString &key, const QVariant &value)
{
    if (value.isValid())
        UserDefaults::standard().set(key, value);
    else
        UserDefaults::standard().remove(key);
}

void Utils::setPersistentBoolVariable(const QString &key, bool value)
{
    UserDefaults::standard().set(key, value);
}

void Utils::setPersistentIntVariable(const QString &key, qint32 value)
{
    UserDefaults::standard().set(key, value);
}

void Utils::setPersistentFloatVariable(const QString &key, qint32 value)
{
    // The integer is stored as a float, so getPersistentFloatVariable reads it back as a float.
    // Integers above 2^24, such as 16777217, come back rounded.
    UserDefaults::standard().set(key, float(value));
}

QVariant Utils::getPersistentVariable(const QString &key)
{
    return UserDefaults::standard().value(key);
}

bool Utils::getPersistentBoolVariable(const QString &key)
{
    return UserDefaults::standard().value(key).toBool();
}

qint32 Utils::getPersistentIntVariable(const QString &key)
{
    // A missing or non-numeric value converts to 0.
    return UserDefaults::standard().value(key).toInt();
}

float Utils::getPersistentFloatVariable(const QString &key)
{
    return UserDefaults::standard().value(key).toFloat();
}

void Utils::removePersistentVariable(const QString &key)
{
    UserDefaults::standard().remove(key);
}

} // namespace velmorant
