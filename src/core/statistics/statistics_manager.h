#pragma once

#include "download_record_store.h"
#include "statistics_helper_swift.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant {

/// The catalogue of the app's named events, and the stored records of the relationship downloads.
class StatisticsManager : public StatisticsHelperSwift
{
public:
    /// A catalogue event: a view, user or app action, or error of the enumerations below, or a view or
    /// user action with a name of its own.
    class EventCustom
    {
    public:
        enum class EventView { rateAppAlert, zodIzevodContent, wordCloudContent };
        enum class EventUser {
            applicationShortcut,
            consentAcceptButton,
            appLaunchMessageButton,
            menuLinkedApp,
            menuPlatforms,
            notificationAuthRequestButton,
            notificationAuthorization,
            notificationAuthGranted,
            settingsOpenTOSButton,
            settingsEmailUsButton,
            settingsResetButton,
            shareAppPublishButton,
            appDetailsOpenButton,
            twitterFanPageButton,
            rateAppRateButton,
            rateAppCancelButton,
            velmorantZodIzevodButton,
            zodIzevodPlayButton,
            zodIzevodSoundButton,
            zodIzevodSelectVariant,
            zodIzevodHelpButton,
            zodIzevodChangeType,
            zodIzevodPublishButton,
            wordCloudHelpButton,
            wordCloudRefreshButton,
            wordCloudSelectVariant,
            wordCloudPublishButton,
        };
        enum class EventApp {
            installedApps,
            notification,
            settingsShareAppCompleted,
            shareAppSentToApplication,
            userProfile,
            zodIzevodVideoReadyForPublication,
            zodIzevodPublished,
            zodIzevodSentToApplication,
            wordCloudPublished,
            wordCloudSentToApplication,
        };
        enum class EventError { loadingApplicationQuit, shareApp, zodIzevodTweet, wordCloudTweet };

        enum class Case { view, viewCustom, user, userCustom, app, error };

        static EventCustom view(EventView event);
        static EventCustom viewCustom(const QString &name);
        static EventCustom user(EventUser event);
        static EventCustom userCustom(const QString &name);
        static EventCustom app(EventApp event);
        static EventCustom error(EventError event);

        Case kind() const { return m_case; }
        /// The full name: the case's prefix and the raw text.
        QString name() const;

        /// The raw text of a case: its name.
        static QString rawValue(EventView event);
        static QString rawValue(EventUser event);
        static QString rawValue(EventApp event);
        static QString rawValue(EventError event);
        /// The case named by the text; none when no case has that name.
        template<typename Enumeration>
        static std::optional<Enumeration> fromRawValue(const QString &rawValue);

        friend bool operator==(const EventCustom &, const EventCustom &) = default;

    private:
        EventCustom(Case kind, QString rawText);
        Case m_case;
        QString m_rawText;
    };

    /// Adds a relationship-download record through the save context of the running save block: dated now
    /// unless a date is given; error 88 when rate limited, 1 when not (the save failed), none when the flag
    /// is none. The block's save writes it.
    static void recordRelationshipDownload(platform::Database &context, std::optional<qint64> profileId,
                                           const std::optional<QDateTime> &date,
                                           std::optional<bool> rateLimited);
    /// The dates of the relationship-download records of the profile (of all profiles when none), newest
    /// first, without the records that have no date.
    static QList<QDateTime> relationshipDownloadDates(std::optional<qint64> profileId);

private:
    StatisticsManager() = default;
};

template<typename Enumeration>
std::optional<Enumeration> StatisticsManager::EventCustom::fromRawValue(const QString &rawValue)
{
    for (int index = 0;; ++index) {
        const auto candidate = static_cast<Enumeration>(index);
        const QString text = EventCustom::rawValue(candidate);
        if (text.isEmpty())
            return std::nullopt;
        if (text == rawValue)
            return candidate;
    }
}

} // namespace velmorant
