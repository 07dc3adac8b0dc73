/*
 * Keeps the app's usage statistics in persistent variables under "statistics." and sends events to
 * two analytics services through one outbox, so calls go out in the order they were logged. Each
 * logged event bumps its own stored count and carries that count, the session number and the
 * common parameters. The lifecycle hooks drive sessions: a launch, or a return to the foreground
 * after the configured timeout, opens a new numbered session. Its start event waits in a reserved
 * outbox place for the answers about the other apps' URL schemes. A mutex guards the in-memory
 * session and timer state, and several stat updates take it too.
 */
#include "statistics_helper.h"

#include "core/config/app_config.h"
#include "core/utils/numeric_compare.h"
#include "core/utils/utils.h"
#include "platform/analytics/measurement_service.h"
#include "platform/analytics/usage_analytics_service.h"
#include "platform/app/url_scheme_probe.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/secrets.h"
#include "statistics_text.h"

#include <QUrl>
#include <QtDebug>

namespace velmorant {

using platform::MeasurementService;
using platform::UsageAnalyticsService;

namespace {
const QString kTimesNumber = QStringLiteral("times_number");
const QString kStartDateTime = QStringLiteral("startDateTime");
const QString kSessionStart = QStringLiteral("sessionStart");
const QString kAppLaunches = QStringLiteral("App Launches");
const QString kExecutedBlocks = QStringLiteral("appUpdateExecutedBlocks");
// One day less a second: a gap longer than this since `lastUseDate` counts a new use day.
constexpr qint64 kSecondsInADayButOne = 86399;

QDateTime distantPast()
{
    // Year 1 UTC stays before now even with the session timeout added, so `checkSession` treats it
    // as a session long ended.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime now()
{
    // The scheduler's clock serves the session times; timed events and stored dates use
    // `nowSeconds` instead.
    return platform::Scheduler::shared().now();
}

QString timesNumberKey(const QString &fullName)
{
    return StatisticsHelper::getStatEventParameterCompleteName(fullName, kTimesNumber);
}

QString startDateTimeKey(const QString &name)
{
    return StatisticsHelper::getStatEventParameterCompleteName(name, kStartDateTime);
}

QString timedName(const QString &name)
{
    // For example, "appUse" becomes "t_appUse", the name of both its usage timer and its measured
    // duration.
    return QStringLiteral("t_") + name;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The calls that send an event, made on the services installed when it was logged, whenever the outbox
// lets them out.
AnalyticsOutbox::Call usageEventCall(const QString &fullName, const QVariantMap &parameters)
{
    return [usage = UsageAnalyticsService::sharedPointer(), fullName, parameters] {
        // The service keeps only so many parameters; the report says which event lost some.
        if (parameters.size() > UsageAnalyticsService::maxParameterCount) {
            usage->logEvent(
                QStringLiteral("e_statsTooManyEventParameters"),
                {{QStringLiteral("Event"), fullName}, {QStringLiteral("Count"), qint32(parameters.size())}});
        }
        // The event still goes out with every parameter handed over; the report only comes just
        // before it.
        usage->logEvent(fullName, parameters);
    };
}

AnalyticsOutbox::Call measurementEventCall(const QString &fullName, const QVariantMap &parameters)
{
    // The keys are renamed through `underscoringSpaces` here, when the call is built, not when it
    // runs.
    QVariantMap renamed;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        renamed.insert(underscoringSpaces(it.key()), it.value());
    // The name is cut to the measurement service's limit before it is renamed.
    const QString name = underscoringSpaces(
        StatisticsHelper::truncateEventName(fullName, MeasurementService::maxEventNameLength));
    return [measurement = MeasurementService::sharedPointer(), name, renamed] {
        measurement->logEvent(name, renamed);
    };
}

AnalyticsOutbox::Call countedEventCall(const QString &fullName, const QVariantMap &parameters)
{
    // Both calls are built now, so each captures its service at log time; the usage service is
    // called first.
    return [usage = usageEventCall(fullName, parameters),
            measurement = measurementEventCall(fullName, parameters)] {
        usage();
        measurement();
    };
}

AnalyticsOutbox::Call usageCall(std::function<void(UsageAnalyticsService &)> call)
{
    return [usage = UsageAnalyticsService::sharedPointer(), call = std::move(call)] {
        call(*usage);
    };
}

double sessionTimeoutSeconds(const std::shared_ptr<RemoteConfiguration> &configuration)
{
    // Through the older facade, as every key without a parameter of its own: outside default mode from the
    // start, so a value fetched on an earlier launch holds when this launch's fetch fails.
    const QString key = QStringLiteral("sessionTimeoutInterval");
    // A null configuration falls back to the shared facade; a missing value gives a timeout of 0.
    const std::optional<platform::RemoteConfigValue> value = configuration
        ? AppConfig(configuration).getObjectForKey(key)
        : AppConfig::sharedInstance().getObjectForKey(key);
    return value ? value->numberValue() : 0;
}
} // namespace

StatisticsHelper::StatisticsHelper()
{
    reset();
}

StatisticsHelper &StatisticsHelper::sharedInstance()
{
    static StatisticsHelper instance;
    return instance;
}

void StatisticsHelper::reset()
{
    // A start in the distant past, no end (the app counts as in use) and 0 for "no new session
    // pending".
    m_sessionStartDateTime = distantPast();
    m_sessionEndDateTime.reset();
    m_newSessionNumber = 0;
    m_eventStartDateTimes.clear();
    m_eventCommonParameters.clear();
}

void StatisticsHelper::resetSharedInstanceForTesting()
{
    StatisticsHelper &shared = sharedInstance();
    // The outbox has its own lock, so it is emptied before the helper's mutex is taken.
    shared.m_outbox.discard();
    std::lock_guard lock(shared.m_mutex);
    shared.reset();
}

qint64 StatisticsHelper::nowSeconds()
{
    return Utils::unixTimeNow();
}

// ---- Lifecycle

void StatisticsHelper::applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    const qint64 launchTime = nowSeconds();

    StatisticsHelper &shared = sharedInstance();
    // Queued first, so location reporting is off before the session starts or any event goes out.
    shared.m_outbox.send(
        usageCall([](UsageAnalyticsService &usage) { usage.setLocationReportingEnabled(false); }));
    if (const auto key = platform::Secrets::value(QStringLiteral("UsageAnalyticsAPIKey")))
        shared.m_outbox.send(usageCall([key = *key, launchOptions](UsageAnalyticsService &usage) {
            usage.startSession(key, launchOptions);
        }));
    else
        qWarning("Usage analytics: no API key is configured, so no usage-analytics session is started.");

    {
        std::lock_guard lock(shared.m_mutex);
        // Set only when no end is known: the distant past makes `checkSession` open a new session
        // on every launch.
        if (!shared.m_sessionEndDateTime)
            shared.m_sessionEndDateTime = distantPast();
    }
    // Runs before App Launches is counted, so on a first launch `checkSession` reads the earlier
    // launches only.
    const qint32 session = checkSession();

    QVariantMap parameters = getCommonParametersForEventName(kAppLaunches);
    parameters.insert(QStringLiteral("Session"), session);
    // Straight to both services: the usage service's parameter report does not apply to it.
    measurementLogEvent(kAppLaunches, parameters);
    shared.m_outbox.send(
        usageCall([parameters](UsageAnalyticsService &usage) { usage.logEvent(kAppLaunches, parameters); }));

    const QString version = Utils::appVersion();
    // A stored installation date means an earlier launch of an installed app.
    if (getStat(QStringLiteral("appInstallationDate")).isValid()) {
        // "0" stands for no stored version and shows as "N/A" in the update event.
        const QString previous = appVersion().value_or(QStringLiteral("0"));
        if (previous != version) {
            setStat(QStringLiteral("previousAppVersion"), previous);
            setStat(QStringLiteral("appVersion"), version);
            setStatTime(QStringLiteral("appLastUpdate"), launchTime);
            logActionEvent(QStringLiteral("appUpdate"),
                           {{QStringLiteral("Previous Version"),
                             previous == QLatin1String("0") ? QStringLiteral("N/A") : previous},
                            {QStringLiteral("Version"), version}});
        }
    } else {
        // On a fresh install no update event is sent and `previousAppVersion` stays unset, so
        // `executeAfterUpdateToVersion` runs only alternatives.
        setStat(QStringLiteral("appVersion"), version);
        setStatTime(QStringLiteral("appInstallationDate"), launchTime);
    }

    // The launch also does the foreground work, which sends the first session start.
    applicationWillEnterForeground();
}

void StatisticsHelper::applicationWillEnterForeground()
{
    // Sets `m_newSessionNumber` when a new session begins; it stays 0 when the current session
    // goes on.
    checkSession();

    StatisticsHelper &shared = sharedInstance();
    qint32 session = 0;
    {
        std::lock_guard lock(shared.m_mutex);
        // With no end, later `checkSession` calls in the foreground keep the current number.
        shared.m_sessionEndDateTime.reset();
        session = shared.m_newSessionNumber;
        if (session > 0) {
            shared.m_newSessionNumber = 0;
            // The count decides the next number, so it is realigned when it drifted from the session.
            if (session != sessionCount() + 1)
                setStat(timesNumberKey(QStringLiteral("a_") + kSessionStart), session - 1);
            shared.m_sessionStartDateTime = now();
        }
    }
    if (session > 0) {
        // Counted now, so that the launch already reads this session's number.
        QVariantMap parameters = getCommonParametersForEventName(QStringLiteral("a_") + kSessionStart);
        parameters.insert(QStringLiteral("Session"), session);
        sendSessionStart(parameters);
    }

    // Non-use stops and use starts; use is kept in memory only, so going to the background drops
    // it.
    logTimeEventStop(QStringLiteral("appNonUse"));
    logTimeEventStart(QStringLiteral("appUse"), true);
}

void StatisticsHelper::sendSessionStart(const QVariantMap &parameters)
{
    const QString fullName = QStringLiteral("a_") + kSessionStart;
    AnalyticsOutbox &outbox = sharedInstance().m_outbox;
    // Without the answers should they never come: an unknown answer is no "No".
    const AnalyticsOutbox::Ticket ticket = outbox.reserve(countedEventCall(fullName, parameters));
    const auto scheduler = platform::Scheduler::sharedPointer();
    // Whichever comes first wins: the timer gives up the place, and a later `fill` then returns
    // false and sends nothing.
    const platform::TimerId timeout = scheduler->postAfter(schemeProbeTimeout, [ticket] {
        if (sharedInstance().m_outbox.giveUp(ticket))
            qWarning("Statistics: the other apps' schemes were not known in time; the session start goes "
                     "out without them.");
    });
    // The probe reads the desktop's files, which the main thread does not wait for.
    platform::UrlSchemeProbe::shared().canOpenUrls(
        {QUrl(QStringLiteral("fb://")), QUrl(QStringLiteral("instagram://")),
         QUrl(QStringLiteral("twitter://"))},
        [ticket, timeout, scheduler, fullName, parameters](const QList<bool> &canOpen) {
            // The answers came first, so the give-up must not run.
            scheduler->cancel(timeout);
            QVariantMap answered = parameters;
            // `value` gives false past the end of a short answer list, which reads as "No".
            answered.insert(QStringLiteral("Facebook app"), yesNo(canOpen.value(0)));
            answered.insert(QStringLiteral("Instagram app"), yesNo(canOpen.value(1)));
            answered.insert(QStringLiteral("Twitter app"), yesNo(canOpen.value(2)));
            sharedInstance().m_outbox.fill(ticket, countedEventCall(fullName, answered));
        });
}

void StatisticsHelper::sendHeldEvents()
{
    // Gives up every waiting place, so their fallbacks and everything held behind them go out.
    sharedInstance().m_outbox.flush();
}

void StatisticsHelper::applicationDidEnterBackground()
{
    StatisticsHelper &shared = sharedInstance();
    {
        std::lock_guard lock(shared.m_mutex);
        // `checkSession` measures the session timeout from this end date on the next return.
        shared.m_sessionEndDateTime = now();
    }
    logActionEvent(QStringLiteral("sessionEnd"));
    logTimeEventStop(QStringLiteral("appUse"));
    // False stores the start in the statistics, so the time of non-use counts across a quit and
    // relaunch.
    logTimeEventStart(QStringLiteral("appNonUse"), false);
    std::lock_guard lock(shared.m_mutex);
    // In-memory starts are dropped, so their later stops find no start and log nothing.
    shared.m_eventStartDateTimes.clear();
}

void StatisticsHelper::setConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
{
    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    shared.m_configuration = std::move(configuration);
}

qint32 StatisticsHelper::checkSession()
{
    // The configuration is copied under the lock and read after the lock is released.
    const double timeout = sessionTimeoutSeconds([] {
        StatisticsHelper &shared = sharedInstance();
        std::lock_guard lock(shared.m_mutex);
        return shared.m_configuration;
    }());
    const QDateTime current = now();

    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    // A pending number is returned unchanged, so repeated checks before the foreground never bump
    // it twice.
    if (shared.m_newSessionNumber > 0)
        return shared.m_newSessionNumber;
    qint32 number = sessionCount();
    if (number == 0) {
        // No session was recorded yet, so the numbering continues from the launch count.
        number = getCountOfActionEvent(kAppLaunches);
    } else {
        // No end date means the app is in use, so the session goes on.
        if (!shared.m_sessionEndDateTime)
            return number;
        // With a 30 s timeout and an end at 12:00:00, a return at 12:00:20 keeps the session and
        // one at 12:00:40 opens a new one.
        if (shared.m_sessionEndDateTime->addMSecs(qint64(timeout * 1000.0)) >= current)
            return number;
    }
    shared.m_newSessionNumber = number + 1;
    return shared.m_newSessionNumber;
}

void StatisticsHelper::activate()
{
    // In turn with the events, so that those logged before the consent stay uncollected.
    sharedInstance().m_outbox.send([measurement = MeasurementService::sharedPointer()] {
        measurement->setAnalyticsCollectionEnabled(true);
    });
}

// ---- Logging

void StatisticsHelper::logViewEvent(const QString &name, const QVariantMap &parameters)
{
    logEvent(QStringLiteral("v_") + name, parameters);
}

void StatisticsHelper::logActionEvent(const QString &name, const QVariantMap &parameters)
{
    logEvent(QStringLiteral("a_") + name, parameters);
}

void StatisticsHelper::logErrorEvent(const QString &name, const QVariantMap &parameters)
{
    logEvent(QStringLiteral("e_") + name, parameters);
}

void StatisticsHelper::logErrorEvent(const QString &name, const QVariant &code,
                                     const std::optional<QString> &description,
                                     const std::optional<QVariantMap> &additionalParameters)
{
    QVariantMap parameters;
    // An invalid code adds no "Code" parameter.
    if (code.isValid())
        parameters.insert(QStringLiteral("Code"), code);
    if (description)
        parameters.insert(QStringLiteral("Description"),
                          leftKeepingSurrogatePairs(*description, kEventDescriptionLength));
    // Added last, so these overwrite "Code" or "Description" when they share the key.
    if (additionalParameters)
        parameters.insert(*additionalParameters);
    logErrorEvent(name, parameters);
}

void StatisticsHelper::logEvent(const QString &fullName, const QVariantMap &parameters)
{
    QVariantMap all = getCommonParametersForEventName(fullName);
    // The caller's parameters overwrite common ones with the same key, "Session" included.
    all.insert(parameters);
    sendCountedEvent(fullName, all);
}

void StatisticsHelper::sendCountedEvent(const QString &fullName, const QVariantMap &parameters)
{
    sharedInstance().m_outbox.send(countedEventCall(fullName, parameters));
}

void StatisticsHelper::logEvent(const QString &fullName, double valueToSum, const QVariantMap &parameters)
{
    QVariantMap all = getCommonParametersForEventName(fullName);
    all.insert(parameters);
    // Goes only to the measurement service, with "Value" set last so it overrides a caller's own.
    all.insert(QStringLiteral("Value"), valueToSum);
    measurementLogEvent(fullName, all);
}

void StatisticsHelper::measurementLogEvent(const QString &fullName, const QVariantMap &parameters)
{
    sharedInstance().m_outbox.send(measurementEventCall(fullName, parameters));
}

QString StatisticsHelper::truncateEventName(const QString &name, qsizetype charCount)
{
    if (name.size() <= charCount)
        return name;
    // For example, "abcdefghij_2" cut to 8 keeps its "_2" and gives "abcdef_2"; an ending of 5 or
    // more characters is cut like the rest.
    const qsizetype lastUnderscore = name.lastIndexOf(u'_');
    if (lastUnderscore >= 0) {
        const QString ending = name.mid(lastUnderscore);
        // A short ending such as "_2" tells variants apart, so it survives the cut.
        if (ending.size() < 5)
            return leftKeepingSurrogatePairs(name, charCount - ending.size()) + ending;
    }
    return leftKeepingSurrogatePairs(name, charCount);
}

QVariantMap StatisticsHelper::getCommonParametersForEventName(const QString &fullName)
{
    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    const QString key = timesNumberKey(fullName);
    // Asking for the parameters counts the event: a missing stat reads 0, so the first event
    // carries 1.
    const qint32 count = qint32(getStatInt(key)) + 1;
    setStat(key, count);
    // The session is the count of session-start events; the shared common parameters override both
    // keys.
    QVariantMap parameters {{kTimesNumber, count}, {QStringLiteral("Session"), sessionCount()}};
    parameters.insert(shared.m_eventCommonParameters);
    return parameters;
}

void StatisticsHelper::setEventCommonParameterObject(const QVariant &object, const QString &key)
{
    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    // An invalid object removes the parameter.
    if (object.isValid())
        shared.m_eventCommonParameters.insert(key, object);
    else
        shared.m_eventCommonParameters.remove(key);
}

// ---- Timed events

qint64 StatisticsHelper::takeStartLocked(const QString &name, bool reset)
{
    // The in-memory start wins over a stored one; with neither, the stored lookup yields 0.
    if (const auto it = m_eventStartDateTimes.constFind(name); it != m_eventStartDateTimes.cend()) {
        const qint64 start = *it;
        if (reset)
            m_eventStartDateTimes.erase(it);
        return start;
    }
    const QString key = startDateTimeKey(name);
    const qint64 start = getStatInt(key);
    // The stored key is removed only when it exists.
    if (reset && getStat(key).isValid())
        removeStat(key);
    return start;
}

void StatisticsHelper::logTimeEventStart(const QString &name, bool resetIfAppBecomesInactive)
{
    StatisticsHelper &shared = sharedInstance();
    {
        std::lock_guard lock(shared.m_mutex);
        // A timer already running keeps its first start, and nothing is sent.
        if (shared.takeStartLocked(name, false) != 0)
            return;
        // In-memory starts are dropped when the app goes to the background; stored ones persist.
        if (resetIfAppBecomesInactive)
            shared.m_eventStartDateTimes.insert(name, nowSeconds());
        else
            setStatTime(startDateTimeKey(name), nowSeconds());
    }
    shared.m_outbox.send(usageCall(
        [name = timedName(name)](UsageAnalyticsService &usage) { usage.logTimedEventStart(name); }));
}

qint64 StatisticsHelper::getStartDateTimeOfTimeEvent(const QString &name, bool reset)
{
    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    return shared.takeStartLocked(name, reset);
}

qint64 StatisticsHelper::logTimeEventStop(const QString &name)
{
    const qint64 start = getStartDateTimeOfTimeEvent(name, true);
    // With no start (0), nothing is logged and 0 is returned.
    if (start < 1)
        return 0;
    const qint64 elapsed = nowSeconds() - start;
    // The duration in seconds goes to the measurement service as "Value"; the usage service only
    // gets the timer end.
    logEvent(timedName(name), double(elapsed));
    sharedInstance().m_outbox.send(
        usageCall([name = timedName(name)](UsageAnalyticsService &usage) { usage.endTimedEvent(name); }));
    return elapsed;
}

void StatisticsHelper::logTimeFromInstallationEvent(const QString &name)
{
    const qint64 installation = appInstallationDate();
    // 0 means no installation date was stored, so nothing is logged.
    if (installation != 0)
        logEvent(timedName(name), double(nowSeconds() - installation));
}

// ---- Counts

qint32 StatisticsHelper::getCountOfEvent(const QString &fullName)
{
    // A missing count reads as 0.
    return qint32(getStatInt(timesNumberKey(fullName)));
}

qint32 StatisticsHelper::getCountOfViewEvent(const QString &name)
{
    return getCountOfEvent(QStringLiteral("v_") + name);
}

qint32 StatisticsHelper::getCountOfActionEvent(const QString &name)
{
    return getCountOfEvent(QStringLiteral("a_") + name);
}

qint32 StatisticsHelper::getCountOfTimeEvent(const QString &name)
{
    return getCountOfEvent(timedName(name));
}

qint32 StatisticsHelper::sessionCount()
{
    // The session number is the count of "a_sessionStart" events.
    return getCountOfActionEvent(kSessionStart);
}

// ---- Use and prompt bookkeeping

void StatisticsHelper::appSuccessfullyUsed()
{
    const qint64 current = nowSeconds();
    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    addToStat(QStringLiteral("useCount"), 1);
    // `lastUseDate` moves only when a new day is counted: uses at 1000 s and 87400 s are 86400 s
    // apart, so the second counts a day.
    if (current - lastUseDate() > kSecondsInADayButOne) {
        setStatTime(QStringLiteral("lastUseDate"), current);
        addToStat(QStringLiteral("useDaysCount"), 1);
        addToStat(QStringLiteral("useConsecutiveDaysWithoutErrorCount"), 1);
    }
}

void StatisticsHelper::appErrorOccurred()
{
    // Any error ends the streak of days without error.
    setStat(QStringLiteral("useConsecutiveDaysWithoutErrorCount"), qint32(0));
}

void StatisticsHelper::appRatingRequested()
{
    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    setStatTime(QStringLiteral("appRatingRequestDate"), nowSeconds());
    addToStat(QStringLiteral("appRatingRequestNumber"), 1);
}

void StatisticsHelper::appRated()
{
    setStat(QStringLiteral("ratedVersion"), Utils::appVersion());
}

void StatisticsHelper::fanPageLikeRequested()
{
    setStatTime(QStringLiteral("fanPageLikeRequestDate"), nowSeconds());
}

void StatisticsHelper::fanPageLiked()
{
    setStatTime(QStringLiteral("fanPageLikeDate"), nowSeconds());
    userDidPositiveAction();
}

void StatisticsHelper::shareAppRequested()
{
    setStatTime(QStringLiteral("shareAppDate"), nowSeconds());
}

void StatisticsHelper::linkShared()
{
    setStatTime(QStringLiteral("linkSharingDate"), nowSeconds());
    userDidPositiveAction();
    logActionEvent(QStringLiteral("linkShared"));
}

void StatisticsHelper::userDidPositiveAction()
{
    StatisticsHelper &shared = sharedInstance();
    std::lock_guard lock(shared.m_mutex);
    addToStat(QStringLiteral("positiveUserActionsCount"), 1);
}

void StatisticsHelper::setAppRatingEligibility(bool eligible)
{
    setStat(QStringLiteral("appRatingEligibility"), eligible);
}

namespace {
std::optional<QString> textStat(const QString &name)
{
    const QVariant value = StatisticsHelper::getStat(name);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}
} // namespace

std::optional<QString> StatisticsHelper::appVersion()
{
    return textStat(QStringLiteral("appVersion"));
}

std::optional<QString> StatisticsHelper::previousAppVersion()
{
    return textStat(QStringLiteral("previousAppVersion"));
}

std::optional<QString> StatisticsHelper::ratedVersion()
{
    return textStat(QStringLiteral("ratedVersion"));
}

qint64 StatisticsHelper::appInstallationDate()
{
    return getStatInt(QStringLiteral("appInstallationDate"));
}

qint64 StatisticsHelper::appLastUpdate()
{
    return getStatInt(QStringLiteral("appLastUpdate"));
}

qint64 StatisticsHelper::lastUseDate()
{
    return getStatInt(QStringLiteral("lastUseDate"));
}

qint32 StatisticsHelper::useCount()
{
    return qint32(getStatInt(QStringLiteral("useCount")));
}

qint32 StatisticsHelper::useDaysCount()
{
    return qint32(getStatInt(QStringLiteral("useDaysCount")));
}

qint32 StatisticsHelper::useConsecutiveDaysWithoutErrorCount()
{
    return qint32(getStatInt(QStringLiteral("useConsecutiveDaysWithoutErrorCount")));
}

qint64 StatisticsHelper::appRatingRequestDate()
{
    return getStatInt(QStringLiteral("appRatingRequestDate"));
}

qint32 StatisticsHelper::appRatingRequestNumber()
{
    return qint32(getStatInt(QStringLiteral("appRatingRequestNumber")));
}

qint64 StatisticsHelper::fanPageLikeRequestDate()
{
    return getStatInt(QStringLiteral("fanPageLikeRequestDate"));
}

qint64 StatisticsHelper::fanPageLikeDate()
{
    return getStatInt(QStringLiteral("fanPageLikeDate"));
}

qint64 StatisticsHelper::shareAppRequestDate()
{
    return getStatInt(QStringLiteral("shareAppDate"));
}

qint64 StatisticsHelper::linkSharingDate()
{
    return getStatInt(QStringLiteral("linkSharingDate"));
}

qint32 StatisticsHelper::positiveUserActionsCount()
{
    return qint32(getStatInt(QStringLiteral("positiveUserActionsCount")));
}

bool StatisticsHelper::appRatingEligibility()
{
    return getStatBool(QStringLiteral("appRatingEligibility"));
}

int StatisticsHelper::daysFromInstallation()
{
    return Utils::daysBetweenDate(QDateTime::fromSecsSinceEpoch(appInstallationDate(), Qt::UTC), now());
}

// ---- Statistic storage

QString StatisticsHelper::getStatCompleteName(const QString &name)
{
    return QStringLiteral("statistics.") + name;
}

QString StatisticsHelper::getStatEventParameterCompleteName(const QString &fullEventName,
                                                            const QString &parameterName)
{
    // For example, ("a_sessionStart", "times_number") gives
    // "statistics.events.a_sessionStart.times_number".
    return getStatCompleteName(QStringLiteral("events.%1.%2").arg(fullEventName, parameterName));
}

QVariant StatisticsHelper::getStat(const QString &name)
{
    return Utils::getPersistentVariable(getStatCompleteName(name));
}

qint64 StatisticsHelper::getStatInt(const QString &name)
{
    // A missing stat gives an invalid variant, which reads as 0.
    return getStat(name).toLongLong();
}

bool StatisticsHelper::getStatBool(const QString &name)
{
    return Utils::getPersistentBoolVariable(getStatCompleteName(name));
}

void StatisticsHelper::setStat(const QString &name, const QVariant &object)
{
    Utils::setPersistentVariable(getStatCompleteName(name), object);
}

void StatisticsHelper::setStat(const QString &name, qint32 intValue)
{
    Utils::setPersistentIntVariable(getStatCompleteName(name), intValue);
}

void StatisticsHelper::setStat(const QString &name, bool boolValue)
{
    Utils::setPersistentBoolVariable(getStatCompleteName(name), boolValue);
}

void StatisticsHelper::removeStat(const QString &name)
{
    Utils::removePersistentVariable(getStatCompleteName(name));
}

void StatisticsHelper::setStatTime(const QString &name, qint64 seconds)
{
    // Wrapped in a QVariant so the generic overload stores all 64 bits instead of the qint32 one.
    setStat(name, QVariant::fromValue<qint64>(seconds));
}

void StatisticsHelper::addToStat(const QString &name, qint32 amount)
{
    // A read then a write; callers that hold the mutex keep these updates from interleaving.
    setStat(name, qint32(getStatInt(name) + amount));
}

// ---- Once-only blocks

void StatisticsHelper::executeAfterUpdateToVersion(const QString &version, const std::function<void()> &block,
                                                   const QString &blockName,
                                                   const std::function<void()> &alternativeBlock)
{
    bool runBlock = false;
    // With no previous version (a fresh install) or none older than `version`, only the
    // alternative runs.
    if (const auto previous = previousAppVersion(); previous && compareNumerically(*previous, version) < 0) {
        StatisticsHelper &shared = sharedInstance();
        std::lock_guard lock(shared.m_mutex);
        // This list sits outside the "statistics." prefix, read and written straight through
        // `Utils`.
        QStringList executed = Utils::getPersistentVariable(kExecutedBlocks).toStringList();
        if (!executed.contains(blockName)) {
            // Recorded before the block runs, so each block name runs at most once.
            executed.append(blockName);
            Utils::setPersistentVariable(kExecutedBlocks, QVariant(executed).toList());
            runBlock = true;
        }
    }
    // The block runs after the lock is released, so it may call back into the helper.
    if (runBlock) {
        if (block)
            block();
    } else if (alternativeBlock) {
        alternativeBlock();
    }
}

} // namespace velmorant
