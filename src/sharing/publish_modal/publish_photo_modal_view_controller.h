#pragma once

#include "core/config/app_config_swift.h"
#include "core/utils/platform_kind.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/error.h"
#include "platform/images/image.h"
#include "platform/media/video_composition.h"
#include "publish_photo_modal_delegate.h"
#include "sharing/publication/publish_media_properties.h"
#include "social/model/profile.h"
#include "ui_kit/dialogs/modal_view_controller.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

class VideoPlayer;

namespace platform::uik {
class UIActivityIndicatorView;
class UICollectionView;
class UIImageView;
class UISegmentedControl;
class UISwitch;
class UITextView;
struct TextRange;
} // namespace platform::uik

/// The older dialog that previews a finished picture (or an item of a provider's series of media: a photo
/// or a video, played muted in place with a time counter) with its message and publishes it: directly as a
/// tweet when the hosted check allows it, else through the share sheet. Its publication is its own: it
/// differs from the newer screens' in its events, its progress bar's default pace, its share sheet's
/// presenter and exclusions, and in counting the message's length in UTF-16 units. Works without its view
/// too: a publication started before the view loads is a photo publication. Main thread only.
class PublishPhotoModalViewController : public ModalViewController
{
public:
    UIK_CLASS_NAME("PublishPhotoModalViewController")

    static inline const QString sceneIdentifier = QStringLiteral("PublishPhotoModalViewController");
    /// The hosted function that tells whether a direct publication is available.
    static QString availabilityFunctionName() { return QStringLiteral("isZodIzevodPublicationAvailable"); }
    /// The remote list of session numbers in which a publication may be followed by the share-the-app
    /// prompt.
    static QString shareAppSessionsParameter()
    {
        return QStringLiteral("shareAppModalAfterFanMediaPublishedSessions");
    }
    /// The longest message, in UTF-16 units.
    static constexpr qsizetype maxMessageLength = 250;

    PublishPhotoModalViewController();
    ~PublishPhotoModalViewController() override;

    /// The modal from "MainStoryboard", or a new one when the storyboard lacks it.
    static std::shared_ptr<PublishPhotoModalViewController> instantiate();

    // Settings, set before the modal shows.
    Platform platform = Platform::none;
    /// Kept for the presenter; the modal does not read it.
    std::optional<Profile> targetProfile;
    QString titleText;
    std::optional<QString> message;
    /// The text of the alert after a direct publication; "PublishMedia.Done" when none.
    std::optional<QString> doneText;
    /// The stem of the modal's event names and error sources.
    QString eventName;
    std::optional<QString> tagString;
    QList<MediaType> mediaTypes;
    /// The file of the selected video, once the provider has made it.
    std::optional<QUrl> videoURL;
    /// Kept for the presenter; the modal does not read it.
    std::optional<platform::VideoComposition> videoPreview;
    qint64 itemCount = 0;
    bool isNotesLabelVisible = false;
    std::optional<QVariantMap> viewEventParameters;
    std::optional<QVariantMap> eventParameters;
    std::optional<QHash<QString, QString>> eventTextParameters;
    bool isPublicationAllowed = true;
    std::optional<QStringList> allowedActivityTypes;
    bool useTypeSpecificEvent = false;
    std::weak_ptr<PublishPhotoModalDelegate> delegate;

    /// The configuration the modal reads; the app's own unless set.
    void setConfiguration(const AppConfigSwift *configuration) { m_configuration = configuration; }

    const std::optional<platform::Image> &photo() const { return m_photo; }
    void setPhoto(std::optional<platform::Image> photo);
    void setPreview(std::optional<platform::Image> preview);
    void showPhoto();
    void enablePublishButton(bool enabled);
    void enableUserInteraction(bool enabled);
    bool isVideoSelected() const;
    qint32 publishProgressPercentage() const { return m_publishProgressPercentage; }
    /// Moves the bar: back only to 0, forwards animated, creeping on by one percent per interval up to 80;
    /// when a move to 100 ends the bar empties and the completion of a direct publication runs.
    void setPublishProgressPercentage(qint32 percentage);
    double publishProgressInterval() const { return m_publishProgressInterval; }
    qint32 videoToPublish() const { return m_videoToPublish; }

    void publish();
    void tweetWithPhoto(const std::optional<platform::Image> &photo, const std::optional<QUrl> &videoURL);
    void publishMediaToTwitter(const std::optional<platform::Image> &photo,
                               const std::optional<QUrl> &videoURL, const std::optional<QString> &text,
                               const std::optional<QString> &doneText);
    void showActivityViewController(const std::optional<QString> &text,
                                    const std::optional<platform::Image> &image,
                                    const std::optional<QUrl> &videoURL,
                                    const std::optional<QStringList> &includedActivityTypes);
    void logPublicationEvent(MediaType type, const std::optional<QString> &text, bool isDirect);
    void logActionEvent(const QString &name, const QVariantMap &parameters = {});
    /// Asks the provider for the item selected in the strip; without a provider only shows the photo.
    void showMedia();
    void typeValueChanged();
    /// The play button: asks the provider for the selected item again, which then plays from its start.
    void playVideo();
    /// The sound button: reports the sound as it was, then switches it.
    void setVideoSound();
    void showPlayButton();
    void selectItem(qint64 row);
    void editTitle();
    void resignKeyboard();
    /// Whether an edit of the message keeps a tweet within 250 UTF-16 units.
    bool shouldChangeText(const QString &text, qsizetype start, qsizetype length,
                          const QString &replacement) const;
    void addTagsSwitchValueChanged();
    void dismissAndShowError(const platform::Error &error, const QString &name);
    /// Considers the share-the-app prompt, once per modal.
    void showShareAppModal();

    std::optional<QString> getViewEventName() override { return eventName; }
    std::optional<QVariantMap> getViewEventParameters() override;
    /// A media time as minutes within the hour and seconds: "2:05" for 3725.9 seconds.
    static QString getFormatedTime(double seconds);
    /// The words of the text and the tags joined, with the tags added or taken out, cut to a tweet.
    static QString messageWithTags(const QString &text, const QString &tags, bool add);
    /// The text cut to a tweet: before its last space within 251 UTF-16 units, or else to 250 units,
    /// never between the halves of a surrogate pair.
    static QString cutToTweetLength(const QString &text);

    // Outlets; present once the view has loaded.
    platform::uik::UILabel *titleLabel() const { return m_titleLabel; }
    platform::uik::UITextView *messageTextView() const { return m_messageTextView; }
    platform::uik::UIImageView *messageBackgroundImageView() const { return m_messageBackgroundImageView; }
    platform::uik::UISegmentedControl *typeSegmentedControl() const { return m_typeSegmentedControl; }
    platform::uik::UIImageView *pictureView() const { return m_pictureView; }
    /// Lies over the picture; shown while a video plays.
    VideoPlayer *videoPlayerContainer() const { return m_videoPlayerContainer; }
    platform::uik::UIButton *videoPlayButton() const;
    /// "0:01 / 0:02"; shown only when the remote "isPublishVideoTimeCounterVisible" is on.
    platform::uik::UILabel *videoTimeCounterLabel() const { return m_videoTimeCounterLabel; }
    platform::uik::UIButton *videoSoundButton() const;
    platform::uik::UICollectionView *pictureCollectionView() const { return m_pictureCollectionView; }
    platform::uik::UISwitch *addTagsSwitch() const { return m_addTagsSwitch; }
    platform::uik::UILabel *addTagsSwitchLabel() const { return m_addTagsSwitchLabel; }
    platform::uik::UIButton *publishButton() const { return m_publishButton; }
    platform::uik::UIButton *publishButtonLoading() const { return m_publishButtonLoading; }
    platform::uik::UIView *publishButtonLoadingView() const { return m_publishButtonLoadingView; }
    platform::uik::UIActivityIndicatorView *publishButtonActivityIndicatorView() const
    {
        return m_publishButtonActivityIndicatorView;
    }
    platform::uik::UILabel *notesLabel() const { return m_notesLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void loadView() override;

private:
    class Panel;
    class Strip;

    const AppConfigSwift &configuration() const;
    std::shared_ptr<PublishPhotoModalViewController> self();
    std::optional<QString> messageText() const;
    void progressAnimationFinished(qint32 target, quint64 generation);
    void moveProgressBar(qreal fraction, platform::Duration duration);
    void activityCompleted(const std::optional<QString> &activityType, bool completed,
                           const platform::OptionalError &error, const std::optional<QUrl> &videoURL);
    void dismissModal(bool animated, std::function<void()> completion);
    bool isShowingSelection(bool isVideo, std::optional<qint64> row) const;
    std::optional<qint64> selectedRow() const;
    /// Plays the provider's quick cut of the video with its animation over it.
    void playVideoPreview(const QUrl &asset,
                          const PublishPhotoModalPreview::AnimationLayerFactory &animationLayer);
    /// Plays the selected video's file unless its quick cut plays or the user has the play button.
    void playVideoFileIfWaiting(const QUrl &file);
    void showTime(qint64 milliseconds);

    const AppConfigSwift *m_configuration = nullptr;
    std::optional<platform::Image> m_photo;
    std::optional<platform::Image> m_preview;
    bool m_hasCheckedShareAppModal = false;
    bool m_willShowError = false;
    qint32 m_videoToPublish = -1;
    qint32 m_publishProgressPercentage = 0;
    double m_publishProgressInterval = 0;
    std::function<void()> m_publishCompletionHandler;
    /// Each move of the bar outdates the animations before it.
    quint64 m_progressGeneration = 0;

    platform::uik::UILabel *m_titleLabel = nullptr;
    platform::uik::UITextView *m_messageTextView = nullptr;
    platform::uik::UIImageView *m_messageBackgroundImageView = nullptr;
    platform::uik::UISegmentedControl *m_typeSegmentedControl = nullptr;
    platform::uik::UIImageView *m_pictureView = nullptr;
    VideoPlayer *m_videoPlayerContainer = nullptr;
    platform::uik::UILabel *m_videoTimeCounterLabel = nullptr;
    platform::uik::UICollectionView *m_pictureCollectionView = nullptr;
    platform::uik::UISwitch *m_addTagsSwitch = nullptr;
    platform::uik::UILabel *m_addTagsSwitchLabel = nullptr;
    platform::uik::UIButton *m_publishButton = nullptr;
    platform::uik::UIButton *m_publishButtonLoading = nullptr;
    platform::uik::UIView *m_publishButtonLoadingView = nullptr;
    platform::uik::UIActivityIndicatorView *m_publishButtonActivityIndicatorView = nullptr;
    platform::uik::UILabel *m_notesLabel = nullptr;
    std::shared_ptr<Strip> m_strip;
};

} // namespace velmorant
