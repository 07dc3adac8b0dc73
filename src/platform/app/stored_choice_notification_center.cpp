/*
 * Keeps the desktop's notification permission as a small JSON file holding one integer status, and
 * answers every query and request on one serial queue. Each public call captures the shared State,
 * so queued blocks and an open question keep it alive even after the centre itself is gone. A full
 * request with no usable stored choice is parked in State's waiting list. Only the first parked
 * request shows the question, on the main queue. The answer hops back to the serial queue, writes
 * the file and completes every parked request with it.
 */
#include "stored_choice_notification_center.h"

#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/files/app_folders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>
#include <vector>

namespace velmorant::platform {

namespace {
const QString kStatusKey = QStringLiteral("authorizationStatus");

// Any failure reads as notDetermined: an empty path, a missing or unreadable file, invalid JSON,
// or a value under the key that is not a number. Example: {"authorizationStatus":"2"} gives
// notDetermined, because the value there is a string.
int readStatus(const QString &filePath)
{
    QFile file(filePath);
    if (filePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return NotificationAuthorizationStatus::notDetermined;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(kStatusKey);
    return value.isDouble() ? value.toInt() : NotificationAuthorizationStatus::notDetermined;
}

// Returns whether the write succeeded; answer() and setEnabledInSettings() do not look at the
// result.
bool writeStatus(const QString &filePath, int status)
{
    return AppFolders::writePrivateFile(
        filePath, QJsonDocument(QJsonObject {{kStatusKey, status}}).toJson(QJsonDocument::Compact));
}

QString defaultFilePath()
{
    const QString folder = AppFolders::preferencesFolder();
    // An unknown preferences folder gives an empty path, which readStatus treats as nothing
    // stored.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/notification-permission.json");
}
} // namespace

// Lives as long as a block of its queue or a question to the user needs it.
struct StoredChoiceNotificationCenter::State : std::enable_shared_from_this<State>
{
    QString filePath;
    std::shared_ptr<NotificationPermissionAsker> asker;
    DispatchQueue queue {QStringLiteral("com.kelvor.velmorant.notificationcenter")};
    // Confined to the queue: full requests that wait for the user, who is asked once for all of them.
    std::vector<AuthorizationCompletion> waiting;

    void ask(AuthorizationCompletion completion)
    {
        waiting.push_back(std::move(completion));
        // A question is already open; this completion will be answered together with the first
        // one.
        if (waiting.size() > 1)
            return;
        // The asker is called on the main thread, as its contract requires. Its answer is moved
        // back to the serial queue, so waiting is only ever touched there.
        MainQueue::async([self = shared_from_this()] {
            self->asker->askForPermission(
                [self](bool allowed) { self->queue.async([self, allowed] { self->answer(allowed); }); });
        });
    }

    void answer(bool allowed)
    {
        writeStatus(filePath,
                    allowed ? NotificationAuthorizationStatus::authorized
                            : NotificationAuthorizationStatus::denied);
        // exchange empties the list before the completions run, so the next unanswered request
        // opens a new question.
        for (const AuthorizationCompletion &completion : std::exchange(waiting, {}))
            completion(allowed, std::nullopt);
    }
};

StoredChoiceNotificationCenter::StoredChoiceNotificationCenter()
    : StoredChoiceNotificationCenter(defaultFilePath())
{
}

StoredChoiceNotificationCenter::StoredChoiceNotificationCenter(
    std::shared_ptr<NotificationPermissionAsker> asker)
    : StoredChoiceNotificationCenter(defaultFilePath(), std::move(asker))
{
}

// Only this constructor fills State; the other two delegate to it with the default file path.
StoredChoiceNotificationCenter::StoredChoiceNotificationCenter(
    QString filePath, std::shared_ptr<NotificationPermissionAsker> asker)
    : m_state(std::make_shared<State>())
{
    m_state->filePath = std::move(filePath);
    m_state->asker = std::move(asker);
}

int StoredChoiceNotificationCenter::storedStatus() const
{
    return readStatus(m_state->filePath);
}

bool StoredChoiceNotificationCenter::setStoredStatus(int status)
{
    return writeStatus(m_state->filePath, status);
}

void StoredChoiceNotificationCenter::getNotificationSettings(SettingsCompletion completion)
{
    // The file is read afresh on the queue each time, so the result reflects any write already
    // queued before this call.
    m_state->queue.async(
        [state = m_state, completion = std::move(completion)] { completion(readStatus(state->filePath)); });
}

void StoredChoiceNotificationCenter::setEnabledInSettings(bool enabled)
{
    m_state->queue.async([state = m_state, enabled] {
        writeStatus(state->filePath,
                    enabled ? NotificationAuthorizationStatus::authorized
                            : NotificationAuthorizationStatus::denied);
    });
}

void StoredChoiceNotificationCenter::requestAuthorizationWithOptions(int options,
                                                                     AuthorizationCompletion completion)
{
    m_state->queue.async([state = m_state, options, completion = std::move(completion)]() mutable {
        namespace Status = NotificationAuthorizationStatus;
        const int stored = readStatus(state->filePath);
        // A stored denial wins over every option, provisional included.
        if (stored == Status::denied) {
            completion(false, std::nullopt);
            return;
        }
        // Example: options = alert | provisional (4 | 64) with nothing stored writes provisional
        // and grants without asking. With provisional or authorized already stored, it grants and
        // writes nothing.
        if ((options & NotificationAuthorizationOption::provisional) != 0) {
            // A quiet request never takes back a choice.
            if (stored == Status::notDetermined)
                writeStatus(state->filePath, Status::provisional);
            completion(true, std::nullopt);
            return;
        }
        // Any status not handled here (notDetermined, provisional, ephemeral or an unknown value)
        // falls through, and the user is asked.
        if (stored == Status::authorized) {
            completion(true, std::nullopt);
            return;
        }
        state->ask(std::move(completion));
    });
}

} // namespace velmorant::platform
