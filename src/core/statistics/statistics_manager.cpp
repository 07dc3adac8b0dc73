/*
 * Builds the catalogue events' names from per-enumeration text tables, and stores and reads the
 * relationship-download records through the shared DownloadRecordStore. Each rawValue overload
 * turns a case into the text at its index in its table, name adds the prefix of the case, and
 * fromRawValue walks the indexes until rawValue gives an empty text.
 */
#include "statistics_manager.h"

#include "platform/dispatch/scheduler.h"

#include <algorithm>
#include <functional>

namespace velmorant {

using EventCustom = StatisticsManager::EventCustom;

namespace {
// Raw texts in the order of the cases; a value past the end has no text.
template<std::size_t N> QString textAt(const char *const (&texts)[N], int index)
{
    // Each table must list its texts in the same order as its enumeration's cases:
    // EventError::shareApp has index 1 and reads "shareApp". Indexes outside the table give an
    // empty text, which is what ends the search in fromRawValue.
    return index >= 0 && std::size_t(index) < N ? QString::fromLatin1(texts[index]) : QString();
}

constexpr const char *kViewTexts[] = {"rateAppAlert", "zodIzevodContent", "wordCloudContent"};

constexpr const char *kUserTexts[] = {
    "applicationShortcut",
    "consentAcceptButton",
    "appLaunchMessageButton",
    "menuLinkedApp",
    "menuPlatforms",
    "notificationAuthRequestButton",
    "notificationAuthorization",
    "notificationAuthGranted",
    "settingsOpenTOSButton",
    "settingsEmailUsButton",
    "settingsResetButton",
    "shareAppPublishButton",
    "appDetailsOpenButton",
    "twitterFanPageButton",
    "rateAppRateButton",
    "rateAppCancelButton",
    "velmorantZodIzevodButton",
    "zodIzevodPlayButton",
    "zodIzevodSoundButton",
    "zodIzevodSelectVariant",
    "zodIzevodHelpButton",
    "zodIzevodChangeType",
    "zodIzevodPublishButton",
    "wordCloudHelpButton",
    "wordCloudRefreshButton",
    "wordCloudSelectVariant",
    "wordCloudPublishButton",
};

constexpr const char *kAppTexts[] = {
    "installedApps",
    "notification",
    "settingsShareAppCompleted",
    "shareAppSentToApplication",
    "userProfile",
    "zodIzevodVideoReadyForPublication",
    "zodIzevodPublished",
    "zodIzevodSentToApplication",
    "wordCloudPublished",
    "wordCloudSentToApplication",
};

constexpr const char *kErrorTexts[]
    = {"loadingApplicationQuit", "shareApp", "zodIzevodTweet", "wordCloudTweet"};
} // namespace

EventCustom::EventCustom(Case kind, QString rawText)
    : m_case(kind)
    , m_rawText(std::move(rawText))
{
}

EventCustom EventCustom::view(EventView event)
{
    return {Case::view, rawValue(event)};
}

EventCustom EventCustom::viewCustom(const QString &name)
{
    return {Case::viewCustom, name};
}

EventCustom EventCustom::user(EventUser event)
{
    return {Case::user, rawValue(event)};
}

EventCustom EventCustom::userCustom(const QString &name)
{
    return {Case::userCustom, name};
}

EventCustom EventCustom::app(EventApp event)
{
    return {Case::app, rawValue(event)};
}

EventCustom EventCustom::error(EventError event)
{
    return {Case::error, rawValue(event)};
}

QString EventCustom::name() const
{
    // View cases take "v_", user and app cases both take "a_", and error leaves the switch to take
    // "e_": EventCustom::app(EventApp::notification) is "a_notification". Custom names are used as
    // given.
    switch (m_case) {
    case Case::view:
    case Case::viewCustom:
        return QStringLiteral("v_") + m_rawText;
    case Case::user:
    case Case::userCustom:
    case Case::app:
        return QStringLiteral("a_") + m_rawText;
    case Case::error:
        break;
    }
    return QStringLiteral("e_") + m_rawText;
}

QString EventCustom::rawValue(EventView event)
{
    return textAt(kViewTexts, int(event));
}

QString EventCustom::rawValue(EventUser event)
{
    return textAt(kUserTexts, int(event));
}

QString EventCustom::rawValue(EventApp event)
{
    return textAt(kAppTexts, int(event));
}

QString EventCustom::rawValue(EventError event)
{
    return textAt(kErrorTexts, int(event));
}

void StatisticsManager::recordRelationshipDownload(platform::Database &context,
                                                   std::optional<qint64> profileId,
                                                   const std::optional<QDateTime> &date,
                                                   std::optional<bool> rateLimited)
{
    DownloadRecord record;
    record.referenceProfileId = profileId;
    record.eventType = DownloadRecord::relationshipDownloadEventType;
    // Without a date the record takes the scheduler's current time at the call.
    record.date = date.value_or(platform::Scheduler::shared().now());
    // When the flag is none the error field stays unset; true picks the rate-limited code and
    // false the save-failed code.
    if (rateLimited)
        record.error = *rateLimited ? DownloadRecord::rateLimitedError : DownloadRecord::saveFailedError;
    DownloadRecordStore::shared()->addRecord(context, record);
}

QList<QDateTime> StatisticsManager::relationshipDownloadDates(std::optional<qint64> profileId)
{
    QList<QDateTime> dates;
    const auto stored = DownloadRecordStore::shared()->recordDates(
        DownloadRecord::relationshipDownloadEventType, profileId);
    for (const auto &date : stored) {
        // Records whose date is none or invalid are skipped.
        if (date && date->isValid())
            dates.append(*date);
    }
    // Newest first; stable_sort keeps records with equal dates in the order the store gave them.
    std::stable_sort(dates.begin(), dates.end(), std::greater<>());
    return dates;
}

} // namespace velmorant
