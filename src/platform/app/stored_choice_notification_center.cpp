#include "stored_choice_notification_center.h"

#include "platform/files/app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace velmorant::platform {

namespace {
const QString kStatusKey = QStringLiteral("authorizationStatus");

int readStatus(const QString &filePath)
{
    QFile file(filePath);
    if (filePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return NotificationAuthorizationStatus::notDetermined;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(kStatusKey);
    return value.isDouble() ? value.toInt() : NotificationAuthorizationStatus::notDetermined;
}

bool writeStatus(const QString &filePath, int status)
{
    if (filePath.isEmpty() || !QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject {{kStatusKey, status}}).toJson(QJsonDocument::Compact));
    return file.commit();
}

QString defaultFilePath()
{
    const QString folder = AppFolders::preferencesFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/notification-permission.json");
}
} // namespace

StoredChoiceNotificationCenter::StoredChoiceNotificationCenter()
    : StoredChoiceNotificationCenter(defaultFilePath())
{
}

StoredChoiceNotificationCenter::StoredChoiceNotificationCenter(QString filePath)
    : m_filePath(std::move(filePath))
    , m_queue(QStringLiteral("com.kelvor.velmorant.notificationcenter"))
{
}

int StoredChoiceNotificationCenter::storedStatus() const
{
    return readStatus(m_filePath);
}

bool StoredChoiceNotificationCenter::setStoredStatus(int status)
{
    return writeStatus(m_filePath, status);
}

void StoredChoiceNotificationCenter::getNotificationSettings(SettingsCompletion completion)
{
    m_queue.async([path = m_filePath, completion = std::move(completion)] { completion(readStatus(path)); });
}

void StoredChoiceNotificationCenter::requestAuthorizationWithOptions(int options,
                                                                     AuthorizationCompletion completion)
{
    m_queue.async([path = m_filePath, options, completion = std::move(completion)] {
        const int stored = readStatus(path);
        if (stored == NotificationAuthorizationStatus::denied) {
            completion(false, std::nullopt);
            return;
        }
        const bool quiet = (options & NotificationAuthorizationOption::provisional) != 0;
        int granted = quiet ? NotificationAuthorizationStatus::provisional
                            : NotificationAuthorizationStatus::authorized;
        // A quiet request never takes back a full permission.
        if (quiet && stored != NotificationAuthorizationStatus::notDetermined)
            granted = stored;
        if (granted != stored)
            writeStatus(path, granted);
        completion(true, std::nullopt);
    });
}

} // namespace velmorant::platform
