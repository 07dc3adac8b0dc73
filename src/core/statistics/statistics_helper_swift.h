#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <mutex>
#include <optional>

namespace velmorant {

/// The newer logger over StatisticsHelper: drops names longer than 40 characters, sends an event once
/// per run when asked, sends Boolean parameters as "Yes" and "No", and routes each event by its prefix
/// ("a_", "e_", "v_"; anything else, timed "t_" names included, is dropped). Safe from any thread.
class StatisticsHelperSwift
{
public:
    /// Longest full event name that is sent.
    static constexpr qsizetype maxEventNameLength = 40;

    /// The event to log: one of the standard events, or `custom` with a full name.
    class Event
    {
    public:
        enum class Case {
            notificationOpen,
            rateApp,
            error,
            noInternetConnection,
            remoteConfigFetchTimeout,
            remoteConfigRequestLimit,
            authentication,
            noPermissions,
            custom,
        };

        Event(Case standardCase); // implicit: log(Event::Case::rateApp) reads as the case it is
        static Event custom(const QString &fullName);

        Case kind() const { return m_case; }
        /// The full name, prefix included.
        QString name() const;

        friend bool operator==(const Event &, const Event &) = default;

    private:
        Event(Case kind, QString customName);
        Case m_case;
        QString m_customName;
    };

    static StatisticsHelperSwift &shared();

    static void log(const Event &event, bool oncePerRun = false,
                    const std::optional<QVariantMap> &parameters = {});
    /// Logs the standard error event "e_error".
    static void logError(const std::optional<platform::Error> &error, const std::optional<QString> &source,
                         const std::optional<QString> &notes, bool isManaged);
    /// How often an action ("a_") or view ("v_") event was logged; 0 for any other name.
    static qint32 getCountOfEvent(const Event &event);
    /// Sets a parameter carried by every event; an invalid value removes it.
    static void setCommonParameter(const QString &key, const QVariant &value);

    /// Forgets the once-per-run events already sent, as a restart of the process does (tests).
    static void resetSharedInstanceForTesting();

protected:
    StatisticsHelperSwift() = default;

private:
    /// Whether the event may go: true once for each name, for the life of the process.
    bool markSent(const QString &fullName);

    std::mutex m_mutex;
    QStringList m_sessionLimitedEvents;
};

} // namespace velmorant
