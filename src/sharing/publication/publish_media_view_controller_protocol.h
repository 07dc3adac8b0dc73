#pragma once

#include "core/config/app_config_swift.h"
#include "platform/dispatch/clock.h"
#include "publication_views.h"
#include "publish_media_properties.h"
#include "share_activities.h"

#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace velmorant {

namespace platform::uik {
class UIView;
}

/// The publication of one picture, for a screen that provides the publication views: it sets the views
/// up, drives the publish button's progress bar, asks the hosted check whether a direct tweet is possible,
/// posts through the Twitter client or else hands the picture to the share sheet, reports the outcome as
/// events and ends every publication with one call of its completion. It also proposes the message and
/// the tags. The screen derives from it, keeps `publicationViews` drawn and does what the protected hooks
/// ask. Main thread only.
class PublishMediaViewControllerProtocol
{
public:
    /// Where a publication stands. A publication runs from `publish` until its completion.
    enum class PublicationState {
        idle,
        checkingAvailability, // the hosted check is asked
        posting, // the tweet is on its way
        sharing, // the share sheet is queued or on screen
        waitingForVideo, // the screen is to hand over the video
    };

    using Completion = PublishMediaViewControllerProperties::PublicationCompletion;

    /// The hosted function that tells whether a direct publication is available.
    static QString availabilityFunctionName() { return QStringLiteral("isZodIzevodPublicationAvailable"); }
    /// The hashtag every proposed message carries.
    static QString velmorantHashtag() { return QStringLiteral("#corvanthes"); }

    PublishMediaViewControllerProtocol();
    virtual ~PublishMediaViewControllerProtocol();
    PublishMediaViewControllerProtocol(const PublishMediaViewControllerProtocol &) = delete;
    PublishMediaViewControllerProtocol &operator=(const PublishMediaViewControllerProtocol &) = delete;

    PublishMediaViewControllerProperties publishMediaProperties;
    PublicationViews publicationViews = PublicationViews::all();

    /// The configuration the publication reads; the app's own unless set.
    void setConfiguration(const AppConfigSwift *configuration) { m_configuration = configuration; }
    PublicationState publicationState() const { return m_state; }

    void setUpPublishViews();
    /// Stores the platform and keeps its post activity on offer in the share sheet.
    void setPlatform(Platform platform);
    void setPhoto(std::optional<platform::Image> photo);
    void setPreview(std::optional<platform::Image> preview);
    void showPhoto();
    /// Once both parts of a video preview are there (the quick cut of the video and the maker of the
    /// animation laid over it), the bar empties, the publish button is enabled and its indicator stops.
    void enablePublishButton(const std::optional<QUrl> &videoAsset,
                             const std::function<QWidget *()> &animationLayer);
    void enableUserInteraction(bool enabled);
    /// Moves the bar to the percentage: back only to 0, forwards animated, creeping on by one percent per
    /// interval up to 80.
    void setPublishProgressPercentage(qint64 percentage);

    /// Starts a publication. Ignored (answers false) while one is running. The completion hears true after
    /// a success and false after an end without success and without error; an error shows the error alert.
    bool publish(std::function<void(bool success)> completion = {});
    /// Publishes the picture or the video: directly when the hosted check allows it, else through the
    /// share sheet. The screen calls it with the video once the video it waited for is ready.
    void tweetWithPhoto(const std::optional<platform::Image> &image, const std::optional<QUrl> &videoURL,
                        Completion completion);
    void showActivityViewController(const std::optional<QString> &text,
                                    const std::optional<platform::Image> &image,
                                    const std::optional<QUrl> &videoURL,
                                    const std::optional<QStringList> &allowedActivityTypes,
                                    Completion completion);
    void logPublicationEvent(bool isVideo, const std::optional<QString> &text, bool isDirect,
                             const std::optional<QString> &activityType);

    /// The proposed message; fills `eventTextParameters`.
    QString getMessageText(bool isCustom);
    /// The custom parameter's text, else the standard parameter's, else the key's localized text.
    QString remoteText(std::optional<AppConfigSwift::Parameter> custom, AppConfigSwift::Parameter standard,
                       const QString &key) const;
    /// Stores the tags and offers them: the first time they are offered they go into the message.
    void setTagString(const std::optional<QString> &tagString);
    /// Adds the tags to the message or takes them out, as the switch says, and cuts it to a tweet's length.
    void applyTags();

    /// The text cut for a tweet: from 251 characters on, its first 250, then back to its last space.
    /// Characters are what the user perceives as one; a cut never splits one.
    static QString cutToTweetLength(const QString &text);

protected:
    /// The configuration set, else the app's.
    const AppConfigSwift &configuration() const;
    /// Presents the share sheet over the screen, animated; the completion runs once, when it goes. The
    /// app's one sheet, presented by the screen that owns the root view and pointing at that view on a
    /// tablet; without such a screen the sheet ends at once, unfinished.
    virtual void presentShareSheet(const ShareSheetRequest &request, ShareSheetCompletion completion);
    /// Dismisses what the screen presents, without animation, then runs the completion.
    virtual void dismissPresented(std::function<void()> completion) = 0;
    /// The screen's root view and its picture view, where the tip about the share sheet points; no tip
    /// without a root view.
    virtual platform::uik::UIView *rootView() { return nullptr; }
    virtual platform::uik::UIView *pictureAnchorView() { return nullptr; }
    /// The message alert after a success that nobody else hears of.
    virtual void showPublishedAlert(const QString &text);
    virtual void showPublicationError(const platform::Error &error, const QString &source,
                                      const QString &title);
    /// The bar's width is to move to `width` over `duration` (at once for zero).
    virtual void progressBarWillMove(double width, platform::Duration duration);

private:
    void availabilityAnswered(const QVariant &data, const platform::OptionalError &error,
                              const std::optional<QString> &text, const std::optional<platform::Image> &image,
                              const std::optional<QUrl> &videoURL, Completion completion);
    void publishDirectly(const std::optional<QString> &text, const std::optional<platform::Image> &image,
                         const std::optional<QUrl> &videoURL, Completion completion);
    void tweetCompleted(const platform::OptionalError &error, const std::optional<QString> &text,
                        const std::optional<platform::Image> &image, const std::optional<QUrl> &videoURL,
                        Completion completion);
    void activityCompleted(const std::optional<QString> &activityType, bool completed,
                           const platform::OptionalError &error, const std::optional<QString> &text,
                           const std::optional<QUrl> &videoURL, Completion completion);
    void publicationEnded(bool success, const platform::OptionalError &error,
                          const std::function<void(bool)> &completion);
    /// The bar empty, the publish button enabled, its indicator stopped.
    void makePublishButtonReady();
    void moveTo(PublicationState state);
    void progressAnimationFinished(qint64 target, quint64 generation);
    void moveProgressBar(double width, platform::Duration duration);
    /// What a deferred step holds on to: it does nothing once the screen is gone.
    std::weak_ptr<PublishMediaViewControllerProtocol *> lifetime() const { return m_lifetime; }

    const AppConfigSwift *m_configuration = nullptr;
    PublicationState m_state = PublicationState::idle;
    /// Each move of the bar outdates the animations before it.
    quint64 m_progressGeneration = 0;
    std::shared_ptr<PublishMediaViewControllerProtocol *> m_lifetime;
};

} // namespace velmorant
