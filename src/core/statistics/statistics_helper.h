#pragma once

#include "analytics_outbox.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

class RemoteConfiguration;

/// The usage statistics: names, counts and sends the analytics events to the usage-analytics and the
/// measurement services, counts sessions, times events across foreground and background, and keeps the
/// use counters the prompts read. Class operations only, plus one shared instance for the session state
/// of this run; everything that outlives the run is a persistent variable.
///
/// Logging is safe from any thread: the count update of an event and the session state are guarded, so
/// no count is lost when several threads log at once. Times are whole seconds since 1970, 64 bits wide.
///
/// Both services receive their calls in the order they were made. The session start is counted at once
/// but needs the other apps' schemes, which are probed off the main thread; what is sent after it (the use
/// timers, the events logged meanwhile) is held in order and goes out behind it. Should the probe not
/// answer within `schemeProbeTimeout`, or the process quit first, the session start goes out without those
/// answers and the rest follows.
class StatisticsHelper
{
public:
    static StatisticsHelper &sharedInstance();

    // Lifecycle (main thread).
    static void applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions);
    static void applicationWillEnterForeground();
    static void applicationDidEnterBackground();
    /// The configuration whose "sessionTimeoutInterval" ends a session; none goes back to the shared one.
    static void setConfiguration(std::shared_ptr<RemoteConfiguration> configuration);
    /// The current session number; decides whether a new session is due.
    static qint32 checkSession();
    /// Switches the measurement service's data collection on (after the user's consent).
    static void activate();
    /// Sends at once whatever is held behind a session start, that one without the answers it still lacks
    /// (the process is about to end).
    static void sendHeldEvents();
    static constexpr std::chrono::milliseconds schemeProbeTimeout {5000};

    // Logging; names come without their prefix unless said otherwise.
    static void logViewEvent(const QString &name, const QVariantMap &parameters = {});
    static void logActionEvent(const QString &name, const QVariantMap &parameters = {});
    static void logErrorEvent(const QString &name, const QVariantMap &parameters = {});
    /// Logs "e_" + name with "Code" (as given) and "Description" (cut to 100 characters) when given, plus
    /// the additional parameters.
    static void logErrorEvent(const QString &name, const QVariant &code,
                              const std::optional<QString> &description,
                              const std::optional<QVariantMap> &additionalParameters = std::nullopt);
    /// Logs an event by its full name to both services.
    static void logEvent(const QString &fullName, const QVariantMap &parameters = {});
    /// Logs a value event by its full name, to the measurement service only.
    static void logEvent(const QString &fullName, double valueToSum, const QVariantMap &parameters = {});
    static void measurementLogEvent(const QString &fullName, const QVariantMap &parameters);
    static QString truncateEventName(const QString &name, qsizetype charCount);
    /// Counts one more use of the event and gives its common parameters.
    static QVariantMap getCommonParametersForEventName(const QString &fullName);
    /// Sets a parameter carried by every event; an invalid object removes it.
    static void setEventCommonParameterObject(const QVariant &object, const QString &key);

    // Timed events, by bare name.
    static void logTimeEventStart(const QString &name, bool resetIfAppBecomesInactive);
    /// The start time (0 when not running); forgets it when asked.
    static qint64 getStartDateTimeOfTimeEvent(const QString &name, bool reset);
    /// Stops the event; the elapsed seconds, 0 when it was not running.
    static qint64 logTimeEventStop(const QString &name);
    static void logTimeFromInstallationEvent(const QString &name);

    // Counts.
    static qint32 getCountOfEvent(const QString &fullName);
    static qint32 getCountOfViewEvent(const QString &name);
    static qint32 getCountOfActionEvent(const QString &name);
    static qint32 getCountOfTimeEvent(const QString &name);
    static qint32 sessionCount();

    // Use and prompt bookkeeping.
    static void appSuccessfullyUsed();
    static void appErrorOccurred();
    static void appRatingRequested();
    static void appRated();
    static void fanPageLikeRequested();
    static void fanPageLiked();
    static void shareAppRequested();
    static void linkShared();
    static void userDidPositiveAction();
    static void setAppRatingEligibility(bool eligible);

    static std::optional<QString> appVersion();
    static std::optional<QString> previousAppVersion();
    static std::optional<QString> ratedVersion();
    static qint64 appInstallationDate();
    static qint64 appLastUpdate();
    static qint64 lastUseDate();
    static qint32 useCount();
    static qint32 useDaysCount();
    static qint32 useConsecutiveDaysWithoutErrorCount();
    static qint64 appRatingRequestDate();
    static qint32 appRatingRequestNumber();
    static qint64 fanPageLikeRequestDate();
    static qint64 fanPageLikeDate();
    static qint64 shareAppRequestDate();
    static qint64 linkSharingDate();
    static qint32 positiveUserActionsCount();
    static bool appRatingEligibility();
    static int daysFromInstallation();

    // Statistic storage: each name is the persistent variable "statistics." + name.
    static QString getStatCompleteName(const QString &name);
    static QString getStatEventParameterCompleteName(const QString &fullEventName,
                                                     const QString &parameterName);
    static QVariant getStat(const QString &name);
    /// 0 when missing; wide enough for the times.
    static qint64 getStatInt(const QString &name);
    static bool getStatBool(const QString &name);
    static void setStat(const QString &name, const QVariant &object);
    static void setStat(const QString &name, qint32 intValue);
    static void setStat(const QString &name, bool boolValue);
    /// A text literal would otherwise be stored as the Boolean true.
    static void setStat(const QString &name, const char *text) = delete;
    static void removeStat(const QString &name);

    /// Runs the block once after an update from a version below `version`; otherwise the alternative.
    static void executeAfterUpdateToVersion(const QString &version, const std::function<void()> &block,
                                            const QString &blockName,
                                            const std::function<void()> &alternativeBlock = {});

    /// Forgets the session state of this run, as a restart of the process does (tests).
    static void resetSharedInstanceForTesting();

private:
    StatisticsHelper();

    static qint64 nowSeconds();
    static void setStatTime(const QString &name, qint64 seconds);
    static void addToStat(const QString &name, qint32 amount);
    /// Sends an event whose common parameters (and so its count) are already taken, to both services.
    static void sendCountedEvent(const QString &fullName, const QVariantMap &parameters);
    /// Sends the counted session start once the other apps' schemes are known.
    static void sendSessionStart(const QVariantMap &parameters);
    void reset();
    qint64 takeStartLocked(const QString &name, bool reset);

    // Guards the session state below and every read-add-write of a persisted statistic. Nothing that
    // can log is called while it is held.
    std::mutex m_mutex;
    QDateTime m_sessionStartDateTime;
    std::optional<QDateTime> m_sessionEndDateTime;
    qint32 m_newSessionNumber = 0;
    QHash<QString, qint64> m_eventStartDateTimes;
    QVariantMap m_eventCommonParameters;
    std::shared_ptr<RemoteConfiguration> m_configuration;
    // Every call to the two services goes through it.
    AnalyticsOutbox m_outbox;
};

} // namespace velmorant
