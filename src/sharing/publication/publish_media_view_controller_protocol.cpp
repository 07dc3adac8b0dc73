/*
 * Runs the publication of one picture on top of the screen's view model. Setup fills the views,
 * and publish starts a run whose state moves through checking availability, posting or sharing.
 * Every deferred step reaches the object only through the weak lifetime handle, so it does nothing
 * once the screen is gone. The steps of a run pass one completion along, wrapped so that it is
 * heard once, and publicationEnded then resets the state, the views and the bar. The bar advances
 * through setPublishProgressPercentage, and a generation counter lets only the latest animation
 * start the next one-percent step.
 */
#include "publish_media_view_controller_protocol.h"

#include "core/config/remote_number.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/statistics/statistics_manager.h"
#include "core/utils/localized_string.h"
#include "platform/backend/remote_functions.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_view.h"
#include "platform/qtuikit/ui_view_controller.h"
#include "social/twitter/twitter_manager_swift.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

namespace velmorant {

namespace {
using Event = StatisticsManager::EventCustom;

QString messagePlaceholder()
{
    return getLocalizedString(QStringLiteral("PublishMedia.Message.Placeholder"));
}

/// The progress bar's seconds to 80 % when the configuration gives no number.
constexpr double defaultProgressMaxTime = 24;
/// The bar creeps on its own up to this percentage and waits there for the outcome.
constexpr qint64 creepingPercentLimit = 80;
} // namespace

// The shared pointer lives exactly as long as this object; deferred closures hold only weak copies
// of it, so their lock fails once the object is destroyed.
PublishMediaViewControllerProtocol::PublishMediaViewControllerProtocol()
    : m_lifetime(std::make_shared<PublishMediaViewControllerProtocol *>(this))
{
}

PublishMediaViewControllerProtocol::~PublishMediaViewControllerProtocol() = default;

const AppConfigSwift &PublishMediaViewControllerProtocol::configuration() const
{
    // Without a configuration set, every remote parameter comes from the app's shared one.
    return m_configuration ? *m_configuration : AppConfigSwift::shared();
}

void PublishMediaViewControllerProtocol::setUpPublishViews()
{
    PublishMediaViewControllerProperties &properties = publishMediaProperties;
    PublicationViews &views = publicationViews;
    // An empty list would leave the type control without segments, so photo is the fallback.
    if (properties.mediaTypes.isEmpty())
        properties.mediaTypes = {MediaType::photo};
    // Read again on every setup. False sends every run to the share sheet without asking the
    // hosted check.
    properties.isPublicationAllowed
        = configuration()
              .remoteParameterValue(QStringLiteral("isPublishMediaDirectPublicationEnabled"))
              .boolValue();
    if (views.messageBackground) {
        views.messageBackground->imageName = QStringLiteral("TextViewBg.png");
        views.messageBackground->capInsets = QMarginsF(30, 0, 20, 0);
    }
    if (views.messageView) {
        views.messageView->text = properties.message.value_or(messagePlaceholder());
        // The placeholder shows when no message is proposed; only then, and only if the background
        // has its tap recognizer, does a tap on the text go to the background.
        if (!properties.message && views.messageBackground && views.messageBackground->hasTapRecognizer)
            views.messageView->forwardsTapToBackground = true;
    }
    // These platforms publish through the share sheet with no text, so the message field is
    // hidden.
    if (properties.platform == Platform::facebook || properties.platform == Platform::instagram) {
        if (views.messageView)
            views.messageView->isHidden = true;
        if (views.messageBackground)
            views.messageBackground->isHidden = true;
    }
    if (auto &control = views.typeSegmentedControl) {
        // Rebuilt from scratch so that a second setup does not double the segments; each type
        // gives one image name, for example photo gives MediaTypePhoto.png.
        control->segmentImageNames.clear();
        for (MediaType type : properties.mediaTypes)
            control->segmentImageNames.append(QStringLiteral("MediaType") + media_type::displayName(type)
                                              + QStringLiteral(".png"));
        control->selectedSegment = 0;
        // A single type needs no choice, so the control shows only for two or more.
        control->isHidden = properties.mediaTypes.size() < 2;
    }
    if (views.addTagsSwitchLabel) {
        views.addTagsSwitchLabel->text = getLocalizedString(QStringLiteral("PublishMedia.TagSwitch"));
        // The tags switch and its label start hidden, and the switch starts off.
        views.addTagsSwitchLabel->isHidden = true;
    }
    if (views.addTagsSwitch) {
        views.addTagsSwitch->isOn = false;
        views.addTagsSwitch->isHidden = true;
    }
    const QString title
        = getLocalizedString(QStringLiteral("PublishMedia.PublishBtutton"), QStringLiteral("Velmorant"),
                             {Platform::facebook, Platform::instagram, Platform::twitter});
    if (views.publishButton) {
        views.publishButton->adjustsFontSizeToFitWidth = true;
        views.publishButton->title = title;
    }
    // Until a picture is there, the bar is empty, the button is disabled and its indicator spins.
    setPublishProgressPercentage(0);
    if (views.publishButton)
        views.publishButton->isEnabled = false;
    if (views.publishButtonActivityIndicatorView)
        views.publishButtonActivityIndicatorView->isAnimating = true;
    if (views.publishButtonLoading) {
        views.publishButtonLoading->adjustsFontSizeToFitWidth = true;
        // The loading copy repeats the button's title so that the two match when the copy is laid
        // over it.
        views.publishButtonLoading->title = views.publishButton ? views.publishButton->title : title;
    }
    if (views.pictureView)
        views.pictureView->scalesAspectFit = true;
    // Runs last, so a photo set before setup enables the button again right after the lines above
    // disabled it.
    showPhoto();
}

void PublishMediaViewControllerProtocol::setPlatform(Platform platform)
{
    publishMediaProperties.platform = platform;
    // Only Facebook and Twitter have a post activity; for any other platform the allowed list is
    // left as it is.
    std::optional<QString> activity;
    if (platform == Platform::facebook)
        activity = activity_type::postToFacebook;
    else if (platform == Platform::twitter)
        activity = activity_type::postToTwitter;
    if (!activity)
        return;
    std::optional<QStringList> &allowed = publishMediaProperties.allowedActivityTypes;
    if (!allowed)
        allowed = QStringList();
    // Appends without checking, so calling this again with the same platform adds the activity a
    // second time.
    allowed->append(*activity);
}

void PublishMediaViewControllerProtocol::setPhoto(std::optional<platform::Image> photo)
{
    publishMediaProperties.photo = std::move(photo);
    // Each setter redraws, so the photo and the preview can arrive in either order.
    showPhoto();
}

void PublishMediaViewControllerProtocol::setPreview(std::optional<platform::Image> preview)
{
    publishMediaProperties.preview = std::move(preview);
    showPhoto();
}

void PublishMediaViewControllerProtocol::showPhoto()
{
    const PublishMediaViewControllerProperties &properties = publishMediaProperties;
    // A preview alone shows nothing: the photo must be present, and its presence is what readies
    // the button.
    if (!properties.photo || !publicationViews.pictureView)
        return;
    publicationViews.pictureView->image = properties.preview ? properties.preview : properties.photo;
    makePublishButtonReady();
}

void PublishMediaViewControllerProtocol::enablePublishButton(const std::optional<QUrl> &videoAsset,
                                                             const std::function<QWidget *()> &animationLayer)
{
    // Both the asset and the layer maker must be given; if either is missing, the button stays as
    // it is.
    if (videoAsset && animationLayer)
        makePublishButtonReady();
}

void PublishMediaViewControllerProtocol::makePublishButtonReady()
{
    setPublishProgressPercentage(0);
    if (publicationViews.publishButton)
        publicationViews.publishButton->isEnabled = true;
    if (publicationViews.publishButtonActivityIndicatorView)
        publicationViews.publishButtonActivityIndicatorView->isAnimating = false;
}

// Locks the screen for a run (false) and unlocks it at the end (true); either way the bar empties.
void PublishMediaViewControllerProtocol::enableUserInteraction(bool enabled)
{
    PublicationViews &views = publicationViews;
    if (views.messageView)
        views.messageView->isEditable = enabled;
    if (views.typeSegmentedControl)
        views.typeSegmentedControl->isEnabled = enabled;
    if (views.variantCollectionView)
        views.variantCollectionView->isUserInteractionEnabled = enabled;
    if (views.addTagsSwitch)
        views.addTagsSwitch->isEnabled = enabled;
    setPublishProgressPercentage(0);
    if (views.publishButton)
        views.publishButton->isEnabled = enabled;
    // The indicator spins exactly while the controls are locked.
    if (views.publishButtonActivityIndicatorView)
        views.publishButtonActivityIndicatorView->isAnimating = !enabled;
}

void PublishMediaViewControllerProtocol::setPublishProgressPercentage(qint64 percentage)
{
    qint64 &current = publishMediaProperties.publishProgressPercentage;
    // Zero or less is the only way back: it empties the bar at once and bumps the generation, so
    // any pending step is ignored.
    if (percentage <= 0) {
        current = 0;
        ++m_progressGeneration;
        moveProgressBar(0, platform::Duration::zero());
        return;
    }
    // A target at or below the current position is dropped, so the bar never moves backwards
    // except to zero.
    if (current >= percentage)
        return;
    // A single step takes the configured interval; a longer jump takes 0.01 s per percent, so
    // going from 37 to 100 takes 0.63 s.
    const platform::Duration duration = percentage - current == 1
        ? platform::seconds(publishMediaProperties.publishProgressInterval)
        : platform::seconds(double(percentage - current) * 0.01);
    current = percentage;
    // The bar's full width is the loading copy's width: at 40 % of a 200-point copy the bar is 80
    // points; without the copy it stays at 0.
    const double scale
        = publicationViews.publishButtonLoading ? publicationViews.publishButtonLoading->width : 0;
    const quint64 generation = ++m_progressGeneration;
    moveProgressBar(scale * double(percentage) / 100.0, duration);
    // When the animation's time is up, its target and generation decide whether the bar creeps on;
    // the weak handle drops the step if the screen is gone.
    platform::Scheduler::shared().postAfter(duration, [alive = lifetime(), percentage, generation] {
        if (auto self = alive.lock())
            (*self)->progressAnimationFinished(percentage, generation);
    });
}

void PublishMediaViewControllerProtocol::progressAnimationFinished(qint64 target, quint64 generation)
{
    // A later move of the bar took this animation's place, as a newer animation of the same constraint
    // would: its step must not start a second creeping chain.
    if (generation != m_progressGeneration)
        return;
    // Reaching 100, as after a successful tweet, empties the bar at once instead of creeping
    // further.
    if (target > 99) {
        publishMediaProperties.publishProgressPercentage = 0;
        ++m_progressGeneration;
        moveProgressBar(0, platform::Duration::zero());
        return;
    }
    const qint64 current = publishMediaProperties.publishProgressPercentage;
    // Creeps only from 1 up to 79, so the chain stops at 80 and waits there; a bar emptied to 0
    // never restarts it.
    if (current >= 1 && current < creepingPercentLimit)
        setPublishProgressPercentage(current + 1);
}

void PublishMediaViewControllerProtocol::moveProgressBar(double width, platform::Duration duration)
{
    // Without the bar's view, neither the model nor the hook hears of the move.
    if (!publicationViews.publishButtonLoadingView)
        return;
    publicationViews.publishButtonLoadingView->width = width;
    progressBarWillMove(width, duration);
}

// Empty by default; an overriding screen does the animating.
void PublishMediaViewControllerProtocol::progressBarWillMove(double, platform::Duration)
{
}

bool PublishMediaViewControllerProtocol::publish(std::function<void(bool success)> completion)
{
    // The disabled publish button keeps the user from a second start; this keeps any other caller from it.
    if (m_state != PublicationState::idle)
        return false;
    PublishMediaViewControllerProperties &properties = publishMediaProperties;
    // This flag is shared by every copy of the wrapped completion, so whichever path ends the run
    // first is the only one heard.
    auto ended = std::make_shared<bool>(false);
    properties.publicationCompletion = [alive = lifetime(), ended, completion = std::move(completion)](
                                           bool success, platform::OptionalError error) {
        // std::exchange sets the flag and returns its old value: false the first time, true ever
        // after.
        if (std::exchange(*ended, true))
            return;
        if (auto self = alive.lock())
            (*self)->publicationEnded(success, error, completion);
    };
    // Reset on each run so that a row from an earlier video does not carry over.
    properties.videoToPublish = -1;
    // Facebook and Instagram go straight to the share sheet with the photo and no text, keeping
    // the Facebook post activity on offer.
    if (properties.platform == Platform::facebook || properties.platform == Platform::instagram) {
        m_state = PublicationState::sharing;
        showActivityViewController(std::nullopt, properties.photo, std::nullopt,
                                   QStringList {activity_type::postToFacebook},
                                   properties.publicationCompletion);
        return true;
    }
    // Any other platform starts nothing: the state stays idle and the answer is false.
    if (properties.platform != Platform::twitter)
        return false;

    // A video is chosen when the selected segment is the video's position among the types: for
    // {photo, video} with segment 1 selected, that is a video; without the control, segment 0 is
    // assumed.
    const int videoPosition = int(properties.mediaTypes.indexOf(MediaType::video));
    const bool isVideo = videoPosition >= 0
        && (publicationViews.typeSegmentedControl ? publicationViews.typeSegmentedControl->selectedSegment
                                                  : 0)
            == videoPosition;
    // A configured number of seconds replaces the default of 24; with 24, a video step is 24 / 80
    // = 0.3 s and a photo step 0.075 s, so a photo reaches 80 % after 6 s.
    const double maxTime = remote_number::seconds(configuration().remoteParameterValue(
                                                      QStringLiteral("publishMediaProgressMaxTime")))
                               .value_or(defaultProgressMaxTime);
    // A photo goes four times faster than a video is made. The first step already takes this interval,
    // so every step is alike and the bar stands at 80 % after exactly the chosen time.
    properties.publishProgressInterval = maxTime / double(creepingPercentLimit) * (isVideo ? 1.0 : 0.25);
    // Locking first resets the bar to 0, so the move to 1 % below starts the creeping chain from
    // an empty bar.
    enableUserInteraction(false);
    setPublishProgressPercentage(1);
    if (publicationViews.publishButtonLoading)
        publicationViews.publishButtonLoading->isHidden = false;
    // A video is not published here: the run waits in waitingForVideo and notes the selected
    // variant's row, until the screen calls tweetWithPhoto with the video.
    if (isVideo) {
        m_state = PublicationState::waitingForVideo;
        if (publicationViews.variantCollectionView
            && publicationViews.variantCollectionView->firstSelectedRow)
            properties.videoToPublish = *publicationViews.variantCollectionView->firstSelectedRow;
        return true;
    }
    m_state = PublicationState::checkingAvailability;
    // A photo run passes on the same wrapped completion stored in the properties.
    tweetWithPhoto(properties.photo, std::nullopt, properties.publicationCompletion);
    return true;
}

void PublishMediaViewControllerProtocol::moveTo(PublicationState state)
{
    // The steps may also run for the screen outside a publication; then there is nothing to follow.
    if (m_state != PublicationState::idle)
        m_state = state;
}

void PublishMediaViewControllerProtocol::tweetWithPhoto(const std::optional<platform::Image> &image,
                                                        const std::optional<QUrl> &videoURL,
                                                        Completion completion)
{
    // With nothing to publish, the run ends at once, without success and without error.
    if (!image && !videoURL) {
        completion(false, std::nullopt);
        return;
    }
    // The tips explained the screen before its publication: they go before the tweet or the share sheet.
    TipManager::hideAllTips();
    // Only text the user actually wrote is sent: an empty field or the unchanged placeholder means
    // no text.
    std::optional<QString> text;
    if (publicationViews.messageView) {
        const QString shown = publicationViews.messageView->text;
        if (!shown.isEmpty() && shown != messagePlaceholder())
            text = shown;
    }
    // When direct publication is off in the configuration, the hosted check is skipped.
    if (!publishMediaProperties.isPublicationAllowed) {
        showActivityViewController(text, image, videoURL, publishMediaProperties.allowedActivityTypes,
                                   std::move(completion));
        return;
    }
    moveTo(PublicationState::checkingAvailability);
    // The hosted function is called with no argument, and its answer comes back through
    // availabilityAnswered.
    platform::RemoteFunctions::shared().call(
        availabilityFunctionName(), QVariant(),
        [alive = lifetime(), text, image, videoURL,
         completion = std::move(completion)](QVariant data, platform::OptionalError error) {
            if (auto self = alive.lock())
                (*self)->availabilityAnswered(data, error, text, image, videoURL, completion);
        });
}

void PublishMediaViewControllerProtocol::availabilityAnswered(
    const QVariant &data, const platform::OptionalError &error, const std::optional<QString> &text,
    const std::optional<platform::Image> &image, const std::optional<QUrl> &videoURL, Completion completion)
{
    // Only a boolean true leads to a direct post. An error is logged, and any other answer (false,
    // empty or not a boolean) goes to the share sheet without a log.
    if (error) {
        StatisticsHelperSwift::logError(error, publishMediaProperties.eventName,
                                        QStringLiteral("Publication availability remote function"), true);
    } else if (data.typeId() == QMetaType::Bool && data.toBool()) {
        publishDirectly(text, image, videoURL, std::move(completion));
        return;
    }
    showActivityViewController(text, image, videoURL, publishMediaProperties.allowedActivityTypes,
                               std::move(completion));
}

void PublishMediaViewControllerProtocol::publishDirectly(const std::optional<QString> &text,
                                                         const std::optional<platform::Image> &image,
                                                         const std::optional<QUrl> &videoURL,
                                                         Completion completion)
{
    moveTo(PublicationState::posting);
    TwitterManagerSwift::tweet(text, image, videoURL,
                               [alive = lifetime(), text, image, videoURL,
                                completion = std::move(completion)](platform::OptionalError error) {
                                   if (auto self = alive.lock())
                                       (*self)->tweetCompleted(error, text, image, videoURL, completion);
                               });
}

void PublishMediaViewControllerProtocol::tweetCompleted(const platform::OptionalError &error,
                                                        const std::optional<QString> &text,
                                                        const std::optional<platform::Image> &image,
                                                        const std::optional<QUrl> &videoURL,
                                                        Completion completion)
{
    // Success pushes the bar to 100, which empties it when that animation ends, and logs a direct
    // publication.
    if (!error) {
        setPublishProgressPercentage(100);
        logPublicationEvent(videoURL.has_value(), text, true, std::nullopt);
        completion(true, std::nullopt);
        return;
    }
    const std::optional<QString> &eventName = publishMediaProperties.eventName;
    StatisticsHelperSwift::logError(error, eventName, QStringLiteral("Direct publication"), true);
    if (eventName) {
        // An error event is logged only when the event name followed by Tweet names a known error
        // event.
        if (auto event = Event::fromRawValue<Event::EventError>(*eventName + QStringLiteral("Tweet")))
            StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(Event::error(*event).name()));
    }
    // A failed tweet falls back to the share sheet with the same text, picture and completion, so
    // the run still ends through one path.
    showActivityViewController(text, image, videoURL, publishMediaProperties.allowedActivityTypes,
                               std::move(completion));
}

void PublishMediaViewControllerProtocol::showActivityViewController(
    const std::optional<QString> &text, const std::optional<platform::Image> &image,
    const std::optional<QUrl> &videoURL, const std::optional<QStringList> &allowedActivityTypes,
    Completion completion)
{
    // The state changes now, while the sheet itself is queued on the main queue and built only if
    // the screen still exists.
    moveTo(PublicationState::sharing);
    platform::MainQueue::async([alive = lifetime(), text, image, videoURL, allowedActivityTypes,
                                completion = std::move(completion)] {
        auto self = alive.lock();
        if (!self)
            return;
        PublishMediaViewControllerProtocol &screen = **self;
        ShareSheetRequest request;
        request.text = text;
        request.image = image;
        request.videoURL = videoURL;
        // The sheet excludes the fixed list minus the allowed activities.
        request.excludedActivityTypes = activity_type::excludedActivityTypes(allowedActivityTypes);
        // The tip about the unavailable direct publication points at the picture anchor and needs
        // a root view; without one the sheet still opens.
        if (platform::uik::UIView *root = screen.rootView()) {
            TipManager::showTip(
                getLocalizedString(QStringLiteral("PublishMedia.UnavailableDirectPublication.Twitter")), root,
                PopTip::Direction::automatic, screen.pictureAnchorView(), std::nullopt, true, 0,
                AppUI::font(AppUI::fontNameStandard(), 17), AppUI::color(AppUI::PaletteColor::primary));
        }
        screen.presentShareSheet(
            request,
            [alive, text, videoURL, completion](std::optional<QString> activityType, bool completed,
                                                platform::OptionalError error) {
                // The sheet's answer passes through a second weak lock, so a screen that is gone
                // by then hears nothing.
                if (auto owner = alive.lock())
                    (*owner)->activityCompleted(activityType, completed, error, text, videoURL, completion);
            });
    });
}

void PublishMediaViewControllerProtocol::presentShareSheet(const ShareSheetRequest &request,
                                                           ShareSheetCompletion completion)
{
    platform::uik::UIView *root = rootView();
    // Without a root view, the sheet gets no presenting controller and an empty rect.
    ShareActivitySheet::shared()->share(root ? root->viewController() : nullptr,
                                        root ? root->bounds() : QRectF(), request, std::move(completion));
}

void PublishMediaViewControllerProtocol::activityCompleted(
    const std::optional<QString> &activityType, bool completed, const platform::OptionalError &error,
    const std::optional<QString> &text, const std::optional<QUrl> &videoURL, Completion completion)
{
    // The tip shown with the sheet goes when the sheet goes.
    TipManager::hideAllTips();
    if (error) {
        // The error is logged with the activity's name and with whether the activity completed.
        StatisticsHelperSwift::logError(
            error, std::nullopt, QStringLiteral("Activity ") + activityType.value_or(QString()), completed);
    }
    // A cancelled or failed sheet ends the run without success and passes any error on, so that it
    // can show the error alert.
    if (!completed) {
        completion(false, error);
        return;
    }
    logPublicationEvent(videoURL.has_value(), text, false, activityType);
    // The success reaches the completion only after what the screen presents has been dismissed.
    dismissPresented([completion] { completion(true, std::nullopt); });
}

void PublishMediaViewControllerProtocol::publicationEnded(bool success, const platform::OptionalError &error,
                                                          const std::function<void(bool)> &completion)
{
    // The state goes back to idle first, so the screen is unlocked before the caller's completion
    // runs and a new publish may start from within it.
    m_state = PublicationState::idle;
    enableUserInteraction(true);
    if (publicationViews.publishButtonLoading)
        publicationViews.publishButtonLoading->isHidden = true;
    // Without an error, the caller's completion hears the outcome; without a completion, only a
    // success shows the done alert, and an end without success shows nothing.
    if (success || !error) {
        if (completion)
            completion(success);
        else if (success)
            showPublishedAlert(getLocalizedString(QStringLiteral("PublishMedia.Done")));
        return;
    }
    // With an error, the caller's completion is not called; the alert's source needs an event name
    // (Cloud gives Cloud.tweet), and without one nothing is shown.
    if (publishMediaProperties.eventName) {
        showPublicationError(*error, *publishMediaProperties.eventName + QStringLiteral(".tweet"),
                             getLocalizedString(QStringLiteral("PublishMedia.Error")));
    }
}

void PublishMediaViewControllerProtocol::logPublicationEvent(bool isVideo, const std::optional<QString> &text,
                                                             bool isDirect,
                                                             const std::optional<QString> &activityType)
{
    const PublishMediaViewControllerProperties &properties = publishMediaProperties;
    // The Type parameter is Video or Photo, after the display name.
    QVariantMap parameters {
        {QStringLiteral("Type"), media_type::displayName(isVideo ? MediaType::video : MediaType::photo)}};
    // These checks run only when text was published: each named text, and the tag string when it
    // is not empty, counts as present if the text contains it.
    if (text) {
        if (properties.eventTextParameters) {
            for (auto it = properties.eventTextParameters->cbegin();
                 it != properties.eventTextParameters->cend(); ++it)
                parameters.insert(it.key(), text->contains(it.value()));
        }
        if (properties.tagString && !properties.tagString->isEmpty())
            parameters.insert(QStringLiteral("Tags"), text->contains(*properties.tagString));
    }
    using Swift = StatisticsHelperSwift;
    // The published event counts a direct tweet, or a Twitter run shared through the Twitter post
    // activity, where Direct is then false.
    if (isDirect
        || (properties.platform == Platform::twitter && activityType == activity_type::postToTwitter)) {
        parameters.insert(QStringLiteral("Direct"), isDirect);
        Swift::log(Swift::Event::custom(Event::app(Event::EventApp::wordCloudPublished).name()), false,
                   parameters);
        StatisticsHelper::userDidPositiveAction();
    }
    // Any activity also gives the sent-to-application event; after a Twitter post activity, its
    // parameters carry Direct as well as Application.
    if (activityType) {
        parameters.insert(QStringLiteral("Application"), *activityType);
        Swift::log(Swift::Event::custom(Event::app(Event::EventApp::wordCloudSentToApplication).name()),
                   false, parameters);
    }
}

// Both alerts are virtual, so a screen may replace them.
void PublishMediaViewControllerProtocol::showPublishedAlert(const QString &text)
{
    AlertViewControllerSwift::show(text);
}

void PublishMediaViewControllerProtocol::showPublicationError(const platform::Error &error,
                                                              const QString &source, const QString &title)
{
    AlertViewControllerSwift::showError(error, source, title);
}

} // namespace velmorant
