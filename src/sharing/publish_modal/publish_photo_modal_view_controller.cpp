/*
 * Runs the publish-media dialog: a Panel of stacked views, a Strip that fills thumbnails from a
 * PublishPhotoModalDelegate, and the controller that asks the delegate for the selected item's
 * media. Every change of selection goes through showMedia, and answers that arrive after the
 * selection has moved on are dropped. For Platform::twitter, publish starts a creeping progress
 * bar, asks a remote function whether direct publication is available, then tweets or falls back
 * to the system share sheet. A successful tweet drives the bar to 100, and the end of that move
 * dismisses the dialog. Callbacks capture the controller through self(), so it must be owned by a
 * shared_ptr.
 */
#include "publish_photo_modal_view_controller.h"

#include "core/config/remote_number.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "picture_collection_view_cell.h"
#include "platform/backend/remote_functions.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/qtuikit/ui_window.h"
#include "sharing/publication/share_activities.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/growth/share_app_view_controller.h"
#include "social/twitter/twitter_manager_swift.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/dialog_parts.h"
#include "ui_kit/dialogs/modal_view.h"
#include "ui_kit/share/share_activity_sheet.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/video_player.h"

#include <QJsonArray>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace velmorant {

namespace uik = platform::uik;

namespace {
// These are the panel's measurements in points. Panel::layoutSubviews stacks its parts from the
// top with these heights and gaps, and Panel::heightFor adds up the same values.
constexpr qreal kPublishPanelWidth = 320;
constexpr qreal kPublishSide = 16;
constexpr qreal kPublishTop = 44;
constexpr qreal kPublishGap = 10;
constexpr qreal kTitleHeight = 24;
constexpr qreal kPictureHeight = 220;
constexpr qreal kSegmentsHeight = 29;
constexpr qreal kPublishStripHeight = 64;
constexpr qreal kMessageHeight = 76;
/// Where the message's text lies in its picture: past the bubble's arrow, and clear of its edges.
constexpr uik::EdgeInsets kMessageTextInset {12, 19, 12, 13};
constexpr qreal kSwitchRowHeight = 31;
constexpr qreal kPublishButtonHeight = 44;
constexpr qreal kPublishBottom = 16;
constexpr qreal kCounterHeight = 18;
/// How often the video's time counter moves on.
constexpr platform::Duration timeCounterInterval = std::chrono::milliseconds(500);
/// The bar creeps on its own up to this percentage and waits there for the outcome.
constexpr qint32 creepingLimit = 80;
/// A week: a link shared more recently keeps the share-the-app prompt away.
constexpr qint64 shareAppQuietSeconds = 604800;
/// The user-flow milestone of a publication's end.
constexpr qint64 publicationFlowNode = 2;

QString localized(const QString &key)
{
    return Utils::getLocalizedString(key);
}

QString photoMessagePlaceholder()
{
    return localized(QStringLiteral("PublishMedia.Message.Placeholder"));
}

// Event parameters carry booleans as the texts "Yes" and "No".
QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

/// The modal's share sheet leaves out what the newer publication does, but names the reminders' extension
/// by its editor.
QStringList excludedActivityTypes(const std::optional<QStringList> &included)
{
    QStringList excluded = activity_type::publicationExclusions();
    // replaceInStrings works on substrings inside each entry. Only the reminders entry holds this
    // text, so that entry takes the editor's name and keeps its place in the list.
    excluded.replaceInStrings(QStringLiteral("com.apple.reminders.sharingextension"),
                              QStringLiteral("com.apple.reminders.RemindersEditorExtension"));
    // Included names are matched after the substitution. Including the original reminders name
    // therefore does not bring back the editor's entry.
    if (included)
        excluded.removeIf([&](const QString &type) { return included->contains(type); });
    return excluded;
}

/// What lies over a playing quick cut of a video: the provider's animation, centred and scaled to fill it.
class SynchronizedLayer final : public QWidget
{
public:
    // The layer takes Qt ownership of the animation by becoming its parent. It lets mouse events
    // pass through, so the player's own buttons underneath still get clicks.
    explicit SynchronizedLayer(QWidget *animation)
        : m_animation(animation)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        animation->setParent(this);
        animation->show();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The animation is stretched over the layer's whole rect on every resize, so it follows
        // the player's size.
        QWidget::resizeEvent(event);
        if (m_animation)
            m_animation->setGeometry(rect());
    }

private:
    // A QPointer becomes null if the animation is deleted elsewhere, and the resize then skips it.
    QPointer<QWidget> m_animation;
};

// Entries from more overwrite entries of base with the same key. For example, base {Type: Photo}
// merged with more {Type: Video} gives {Type: Video}.
QVariantMap merged(QVariantMap base, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}
} // namespace

/// The dialog's panel: title, picture, type control, thumbnail strip, message, tags switch, publish button
/// with its progress bar and its loading copy, notes.
class PublishPhotoModalViewController::Panel final : public ModalView
{
public:
    // The height of 560 is only a starting size. viewDidLoad replaces it with heightFor once it
    // has decided which parts are visible.
    Panel()
        : ModalView(QRectF(0, 0, kPublishPanelWidth, 560))
    {
        setScaleToFill(false);
    }

    uik::UILabel *title = nullptr;
    uik::UIImageView *picture = nullptr;
    VideoPlayer *video = nullptr;
    uik::UILabel *timeCounter = nullptr;
    uik::UISegmentedControl *types = nullptr;
    uik::UICollectionView *strip = nullptr;
    uik::UIImageView *messageBackground = nullptr;
    uik::UITextView *message = nullptr;
    uik::UISwitch *tagsSwitch = nullptr;
    uik::UILabel *tagsLabel = nullptr;
    uik::UIButton *button = nullptr;
    uik::UIView *progress = nullptr;
    uik::UIButton *loading = nullptr;
    uik::UIActivityIndicatorView *spinner = nullptr;
    uik::UILabel *notes = nullptr;
    /// The bar's share of the button, 0 to 1.
    qreal progressFraction = 0;

    // This must add exactly what layoutSubviews places, or the panel clips its parts or leaves a
    // gap. With every optional part hidden it comes to 44+24+10+220+10+44+16 = 368. Notes add a
    // gap and their fitted height, measured at the inner width and capped at 1000.
    qreal heightFor(qreal width) const
    {
        qreal height = kPublishTop + kTitleHeight + kPublishGap + kPictureHeight + kPublishGap;
        if (!types->isHidden())
            height += kSegmentsHeight + kPublishGap;
        if (!strip->isHidden())
            height += kPublishStripHeight + kPublishGap;
        if (!message->isHidden())
            height += kMessageHeight + kPublishGap;
        if (!tagsSwitch->isHidden())
            height += kSwitchRowHeight + kPublishGap;
        height += kPublishButtonHeight;
        if (!notes->isHidden())
            height += kPublishGap + notes->sizeThatFits(QSizeF(width - 2 * kPublishSide, 1000)).height();
        return height + kPublishBottom;
    }

    // The bar grows from the button's left edge. At a fraction of 0.4 on a 288-wide button (320
    // less two 16-point sides) it is 115.2 wide. The call runs inside an Animator block, so a
    // change of frame is animated.
    void placeProgress()
    {
        const QRectF frame = button->frame();
        const QRectF bar(frame.topLeft(), QSizeF(frame.width() * progressFraction, frame.height()));
        // Set again to where it is going, the bar would stop where it is shown.
        if (progress->frame() != bar)
            progress->setFrame(bar);
    }

protected:
    void layoutSubviews() override
    {
        ModalView::layoutSubviews();
        // inner is 288 for the 320-wide panel.
        const qreal inner = bounds().width() - 2 * kPublishSide;
        qreal y = kPublishTop;
        title->setFrame(QRectF(kPublishSide, y, inner, kTitleHeight));
        y += kTitleHeight + kPublishGap;
        picture->setFrame(QRectF(kPublishSide, y, inner, kPictureHeight));
        video->setFrame(picture->frame());
        // The counter is a subview of the video, so its frame is in the video's coordinates: 8
        // points from the sides and 220-8-18 = 194 from the top.
        timeCounter->setFrame(QRectF(8, kPictureHeight - 8 - kCounterHeight, inner - 16, kCounterHeight));
        y += kPictureHeight + kPublishGap;
        // Hidden parts take no room, so each one that is shown pushes everything below it down.
        if (!types->isHidden()) {
            types->setFrame(QRectF(kPublishSide, y, inner, kSegmentsHeight));
            y += kSegmentsHeight + kPublishGap;
        }
        if (!strip->isHidden()) {
            strip->setFrame(QRectF(kPublishSide, y, inner, kPublishStripHeight));
            y += kPublishStripHeight + kPublishGap;
        }
        if (!message->isHidden()) {
            const QRectF picture(kPublishSide, y, inner, kMessageHeight);
            messageBackground->setFrame(picture);
            // The message covers its whole picture, the bubble's arrow included, so that a click anywhere on
            // the bubble is a click on the text; its text inset keeps the text where it lies in the bubble.
            message->setFrame(picture);
            y += kMessageHeight + kPublishGap;
        }
        if (!tagsSwitch->isHidden()) {
            // The switch is given a fixed width of 51, and its label takes the rest of the row
            // after a gap.
            tagsSwitch->setFrame(QRectF(kPublishSide, y, 51, kSwitchRowHeight));
            tagsLabel->setFrame(
                QRectF(kPublishSide + 51 + kPublishGap, y, inner - 51 - kPublishGap, kSwitchRowHeight));
            y += kSwitchRowHeight + kPublishGap;
        }
        const QRectF buttonFrame(kPublishSide, y, inner, kPublishButtonHeight);
        button->setFrame(buttonFrame);
        // The loading copy shares the button's frame exactly, so its title lies on the button's
        // title.
        loading->setFrame(buttonFrame);
        QRectF spin(QPointF(), spinner->intrinsicContentSize());
        // The spinner is centred 22 points in from the button's right edge.
        spin.moveCenter(QPointF(buttonFrame.right() - 22, buttonFrame.center().y()));
        spinner->setFrame(spin);
        // The bar is placed again after the button has moved, so its width stays a share of the
        // current button frame.
        placeProgress();
        y += kPublishButtonHeight + kPublishGap;
        // Notes always start one gap below the button. heightFor adds that gap only while the
        // notes are visible.
        notes->setFrame(QRectF(kPublishSide, y, inner, notes->sizeThatFits(QSizeF(inner, 1000)).height()));
    }
};

/// The thumbnail strip of a provider's series.
class PublishPhotoModalViewController::Strip final : public uik::UICollectionViewDataSource,
                                                     public uik::UICollectionViewDelegate
{
public:
    // The Strip keeps a plain reference to the modal. The modal owns it through m_strip, so it
    // never outlives the modal.
    explicit Strip(PublishPhotoModalViewController &modal)
        : m_modal(modal)
    {
    }

    qint64 numberOfItems(uik::UICollectionView &, qint64) override { return m_modal.itemCount; }

    // Each dequeue starts the spinner and then asks the delegate for the row's photo preview on a
    // background thread. Only the preview handler fills the cell. With no delegate the cell is
    // returned with its spinner running.
    uik::UICollectionViewCell *cellForItem(uik::UICollectionView &view,
                                           const uik::IndexPath &indexPath) override
    {
        auto *cell = static_cast<PictureCollectionViewCell *>(
            view.dequeueReusableCell(PictureCollectionViewCell::reuseIdentifier));
        cell->activityIndicatorView()->startAnimating();
        const std::shared_ptr<PublishPhotoModalDelegate> delegate = m_modal.delegate.lock();
        if (!delegate)
            return cell;
        // The cell is held by a QPointer. If the cell is destroyed before the answer arrives, the
        // main-queue block does nothing.
        QPointer<PictureCollectionViewCell> target(cell);
        const std::weak_ptr<PublishPhotoModalViewController> weak = m_modal.self();
        const int row = int(indexPath.row);
        // The width of the main picture view is passed as the preview width, not the cell's size.
        const qreal width = m_modal.m_pictureView->bounds().width();
        platform::DispatchQueue::runInBackground([delegate, target, weak, row, width] {
            delegate->getMediaForIndex(
                row, false, QString(), width,
                [target](PublishPhotoModalPreview preview) {
                    platform::MainQueue::async([target, preview] {
                        if (!target)
                            return;
                        if (preview.preview)
                            target->imageView()->setImage(uik::UIImage(*preview.preview));
                        // The spinner stops even when the preview has no image.
                        target->activityIndicatorView()->stopAnimating();
                    });
                },
                [weak](std::optional<platform::Image>, std::optional<QUrl>, platform::OptionalError error) {
                    if (!error)
                        return;
                    platform::MainQueue::async([weak, error] {
                        auto modal = weak.lock();
                        if (!modal)
                            return;
                        StatisticsHelperSwift::logError(error, modal->eventName,
                                                        QStringLiteral("Miniatures generation"), false);
                        modal->dismissAndShowError(*error, modal->eventName + QStringLiteral(".miniatures"));
                    });
                });
        });
        return cell;
    }

    // Both a tap and the controller's selectItem call come here. Either way the selection is
    // logged with its row, and the media is loaded again for the new selection.
    void didSelectItem(uik::UICollectionView &, const uik::IndexPath &indexPath) override
    {
        m_modal.logActionEvent(QStringLiteral("Select"), {{QStringLiteral("Index"), indexPath.row}});
        m_modal.showMedia();
    }

private:
    PublishPhotoModalViewController &m_modal;
};

PublishPhotoModalViewController::PublishPhotoModalViewController()
    : m_strip(std::make_shared<Strip>(*this))
{
}

PublishPhotoModalViewController::~PublishPhotoModalViewController() = default;

// If the storyboard scene is missing or is of another type, a plainly constructed controller is
// returned instead.
std::shared_ptr<PublishPhotoModalViewController> PublishPhotoModalViewController::instantiate()
{
    if (auto scene = std::dynamic_pointer_cast<PublishPhotoModalViewController>(
            uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))->instantiate(sceneIdentifier)))
        return scene;
    return std::make_shared<PublishPhotoModalViewController>();
}

// shared_from_this requires the controller to be owned by a shared_ptr already. Calling this from
// the constructor, or on a controller that is not held by one, fails.
std::shared_ptr<PublishPhotoModalViewController> PublishPhotoModalViewController::self()
{
    return std::static_pointer_cast<PublishPhotoModalViewController>(shared_from_this());
}

const AppConfigSwift &PublishPhotoModalViewController::configuration() const
{
    // An injected configuration takes precedence over the shared one.
    return m_configuration ? *m_configuration : AppConfigSwift::shared();
}

void PublishPhotoModalViewController::loadView()
{
    // Each part is created here, and the Panel reaches them through its public pointers. The
    // controller's members below point at the same views, which the panel owns as its subviews.
    auto *panel = new Panel();
    panel->title = dialog_parts::darkPanelLabel(19);
    panel->title->setTextAlignment(Qt::AlignCenter);
    panel->picture = new uik::UIImageView();
    panel->video = new VideoPlayer();
    panel->video->setHidden(true);
    panel->timeCounter = new uik::UILabel();
    panel->timeCounter->setFont(uik::UIFont::systemFont(13));
    panel->timeCounter->setTextColor(Qt::white);
    panel->timeCounter->setHidden(true);
    // The counter lives inside the video view, so it hides and moves together with the player.
    panel->video->addSubview(panel->timeCounter);
    panel->types = new uik::UISegmentedControl();
    panel->types->setHidden(true);
    uik::UICollectionViewFlowLayout layout;
    layout.scrollDirection = uik::UICollectionViewFlowLayout::ScrollDirection::horizontal;
    // Thumbnails are 56 by 56, leaving 8 points of the 64-point strip around them.
    layout.itemSize = QSizeF(kPublishStripHeight - 8, kPublishStripHeight - 8);
    layout.minimumLineSpacing = 6;
    panel->strip = new uik::UICollectionView(QRectF(), layout);
    panel->strip->setBackgroundColor(Qt::transparent);
    panel->strip->registerCell(PictureCollectionViewCell::reuseIdentifier,
                               [](const QString &) { return new PictureCollectionViewCell(); });
    panel->strip->setHidden(true);
    panel->messageBackground = new uik::UIImageView();
    // Interaction is enabled so the tap recogniser added in viewDidLoad gets taps on the bubble.
    panel->messageBackground->setUserInteractionEnabled(true);
    panel->message = new uik::UITextView();
    panel->message->setBackgroundColor(Qt::transparent);
    panel->message->setTextContainerInset(kMessageTextInset);
    panel->tagsSwitch = new uik::UISwitch();
    panel->tagsLabel = dialog_parts::darkPanelLabel(15);
    panel->button = dialog_parts::primaryButton(kPublishButtonHeight);
    panel->progress = new uik::UIView();
    panel->progress->setBackgroundColor(AppUI::textHighlightedColor());
    panel->progress->setUserInteractionEnabled(false);
    // Rounded as the button is, so that the full bar ends where the button does.
    panel->progress->layer().cornerRadius = kPublishButtonHeight / 2;
    // The loading copy lets the bar and the button show through; its title lies exactly on the button's.
    panel->loading = dialog_parts::primaryButton(kPublishButtonHeight);
    panel->loading->setBackgroundColor(Qt::transparent);
    panel->loading->setUserInteractionEnabled(false);
    panel->loading->setHidden(true);
    panel->spinner = new uik::UIActivityIndicatorView();
    panel->spinner->setColor(Qt::white);
    panel->spinner->setHidesWhenStopped(true);
    panel->notes = dialog_parts::darkPanelLabel(13);
    panel->notes->setHidden(true);
    // Subviews are added in this order, so later ones draw on top. The bar covers the button, the
    // transparent loading copy puts the title back over the bar, and the spinner sits above both.
    for (uik::UIView *part : std::initializer_list<uik::UIView *> {
             panel->title, panel->picture, panel->video, panel->types, panel->strip, panel->messageBackground,
             panel->message, panel->tagsSwitch, panel->tagsLabel, panel->button, panel->progress,
             panel->loading, panel->spinner, panel->notes})
        panel->addSubview(part);

    m_titleLabel = panel->title;
    m_pictureView = panel->picture;
    m_videoPlayerContainer = panel->video;
    m_videoTimeCounterLabel = panel->timeCounter;
    m_typeSegmentedControl = panel->types;
    m_pictureCollectionView = panel->strip;
    m_messageBackgroundImageView = panel->messageBackground;
    m_messageTextView = panel->message;
    m_addTagsSwitch = panel->tagsSwitch;
    m_addTagsSwitchLabel = panel->tagsLabel;
    m_publishButton = panel->button;
    m_publishButtonLoadingView = panel->progress;
    m_publishButtonLoading = panel->loading;
    m_publishButtonActivityIndicatorView = panel->spinner;
    m_notesLabel = panel->notes;
    setView(panel);
}

void PublishPhotoModalViewController::viewDidLoad()
{
    ModalViewController::viewDidLoad();
    // With no media types given, the dialog offers photos only. isVideoSelected then always
    // answers false.
    if (mediaTypes.isEmpty())
        mediaTypes = {MediaType::photo};
    isPublicationAllowed = true;
    // -1 means no video is waiting to be published. publish sets a row here when the video file is
    // not ready yet.
    m_videoToPublish = -1;
    m_titleLabel->setText(titleText);

    if (const std::optional<uik::UIImage> background = uik::UIImage::named(QStringLiteral("TextViewBg")))
        m_messageBackgroundImageView->setImage(background->resizableImage(uik::EdgeInsets {0, 30, 0, 20}));
    // Without a message the placeholder is shown as text. messageText and editTitle recognise it
    // by comparing with photoMessagePlaceholder.
    m_messageTextView->setText(message.value_or(photoMessagePlaceholder()));
    const std::weak_ptr<PublishPhotoModalViewController> weak = self();
    auto tap = std::make_shared<uik::UIGestureRecognizer>();
    tap->addTarget([weak](uik::UIGestureRecognizer &) {
        if (auto modal = weak.lock())
            modal->editTitle();
    });
    m_messageBackgroundImageView->addGestureRecognizer(tap);
    // A tap on the placeholder edits the message as a tap around it does.
    if (!message && !m_messageBackgroundImageView->gestureRecognizers().empty())
        m_messageTextView->addGestureRecognizer(m_messageBackgroundImageView->gestureRecognizers().front());
    m_messageTextView->shouldChangeTextInRange = [weak](uik::UITextView &view, const uik::TextRange &range,
                                                        const QString &replacement) {
        auto modal = weak.lock();
        // When the modal is already gone, every edit is allowed.
        return !modal || modal->shouldChangeText(view.text(), range.location, range.length, replacement);
    };
    AppUI::addToolbarToKeyboardWithTextControl(m_messageTextView, [weak] {
        if (auto modal = weak.lock())
            modal->resignKeyboard();
    });
    // On these two platforms, publish goes straight to the share sheet without any text, so the
    // message is hidden.
    if (platform == Platform::facebook || platform == Platform::instagram) {
        m_messageTextView->setHidden(true);
        m_messageBackgroundImageView->setHidden(true);
    }

    m_typeSegmentedControl->removeAllSegments();
    // Segments are inserted in the order of mediaTypes. isVideoSelected relies on segment index i
    // being mediaTypes[i].
    for (MediaType type : mediaTypes)
        m_typeSegmentedControl->insertSegment(
            localized(QStringLiteral("PublishMedia.Type.") + media_type::displayName(type)),
            m_typeSegmentedControl->numberOfSegments());
    // The first type is selected even when the control stays hidden, that is, when there is only
    // one type.
    m_typeSegmentedControl->setSelectedSegmentIndex(0);
    if (mediaTypes.size() > 1) {
        m_typeSegmentedControl->setHidden(false);
        m_typeSegmentedControl->layer().borderColor = Qt::white;
        m_typeSegmentedControl->layer().borderWidth = 1;
        m_typeSegmentedControl->setSelectedSegmentTintColor(Qt::white);
        m_typeSegmentedControl->setTitleAttributes(uik::UIFont::systemFont(13), Qt::white,
                                                   AppUI::textHighlightedColor());
    }
    m_typeSegmentedControl->addAction(uik::UIControl::valueChanged, [weak](uik::UIControl &) {
        if (auto modal = weak.lock())
            modal->typeValueChanged();
    });
    m_pictureCollectionView->setDataSource(m_strip);
    m_pictureCollectionView->setDelegate(m_strip);
    // The strip appears only when the provider has more than one item. Its data source is set
    // either way.
    if (itemCount > 1)
        m_pictureCollectionView->setHidden(false);

    m_addTagsSwitchLabel->setText(localized(QStringLiteral("PublishMedia.TagSwitch")));
    m_addTagsSwitch->setOn(false);
    // The tags switch starts off and hidden, together with its label.
    m_addTagsSwitch->setHidden(true);
    m_addTagsSwitchLabel->setHidden(true);
    m_addTagsSwitch->addAction(uik::UIControl::valueChanged, [weak](uik::UIControl &) {
        if (auto modal = weak.lock())
            modal->addTagsSwitchValueChanged();
    });

    const QString publishTitle
        = localized(QStringLiteral("PublishMedia.PublishBtutton.") + platformDisplayName(platform));
    m_publishButton->setAdjustsFontSizeToFitWidth(true);
    m_publishButton->setTitle(publishTitle);
    m_publishButton->addAction(uik::UIControl::touchUpInside, [weak](uik::UIControl &) {
        if (auto modal = weak.lock())
            modal->publish();
    });
    // The button stays disabled, with its spinner running, until there is media to publish.
    // showPhoto re-enables it at once if a photo was set before the view loaded.
    enablePublishButton(false);
    m_publishButtonLoading->setAdjustsFontSizeToFitWidth(true);
    m_publishButtonLoading->setTitle(publishTitle);
    m_pictureView->setContentMode(uik::ContentMode::scaleAspectFit);
    showPhoto();

    m_videoPlayerContainer->playButtonAction = [weak] {
        if (auto modal = weak.lock())
            modal->playVideo();
    };
    m_videoPlayerContainer->soundButtonAction = [weak] {
        if (auto modal = weak.lock())
            modal->setVideoSound();
    };
    // Every 500 ms of playback the player reports its position, and showTime turns it into the
    // counter's text.
    m_videoPlayerContainer->player()->addPeriodicTimeObserverForInterval(timeCounterInterval,
                                                                         [weak](qint64 time) {
                                                                             if (auto modal = weak.lock())
                                                                                 modal->showTime(time);
                                                                         });

    // The size is computed after every visibility choice above, because heightFor counts only the
    // parts that are shown.
    auto *panel = static_cast<Panel *>(modalView());
    const QSizeF size(kPublishPanelWidth, panel->heightFor(kPublishPanelWidth));
    panel->setContentSize(size);
    panel->setFrame(QRectF(panel->frame().topLeft(), size));
}

void PublishPhotoModalViewController::viewWillAppear(bool animated)
{
    ModalViewController::viewWillAppear(animated);
    if (isNotesLabelVisible)
        m_notesLabel->setHidden(false);
}

void PublishPhotoModalViewController::viewDidAppear(bool animated)
{
    ModalViewController::viewDidAppear(animated);
    // Clearing the flag lets dismissAndShowError show an error again during this appearance.
    m_willShowError = false;
    m_videoTimeCounterLabel->setHidden(
        !configuration()
             .remoteParameterValue(QStringLiteral("isPublishVideoTimeCounterVisible"))
             .boolValue());
    // A link may name the media type and then the item: ".../video/2".
    DeepLinkManager &links = DeepLinkManager::shared();
    std::optional<QString> component
        = links.getNextPathComponentWithAllowedElements({QStringLiteral("photo"), QStringLiteral("video")});
    // The first component is compared with each type's display name in lower case. On a match that
    // segment is selected and the next component is read as the row. With no match, the first
    // component itself is used as the row.
    for (qsizetype i = 0; component && i < mediaTypes.size(); ++i) {
        if (*component == media_type::displayName(mediaTypes.at(i)).toLower()) {
            m_typeSegmentedControl->setSelectedSegmentIndex(int(i));
            component = links.getNextPathComponent();
            break;
        }
    }
    if (itemCount > 0) {
        // Text that is not a number parses to 0, and out-of-range rows are clamped. With
        // mediaTypes {photo, video} and 5 items, ".../video/2" selects the second segment and row
        // 2, and ".../video/9" selects row 4.
        const qint64 row = std::clamp<qint64>(component ? component->toLongLong() : 0, 0, itemCount - 1);
        // The data is reloaded first, so the row exists when it is selected.
        m_pictureCollectionView->reloadData();
        m_pictureCollectionView->selectItem(uik::IndexPath {0, row}, animated,
                                            uik::UICollectionView::centeredHorizontally);
        enablePublishButton(false);
        showMedia();
    }
}

void PublishPhotoModalViewController::viewDidDisappear(bool animated)
{
    ModalViewController::viewDidDisappear(animated);
    m_videoPlayerContainer->player()->pause();
    // Pausing on disappearance brings back the play button. Tapping it loads the media again.
    showPlayButton();
}

uik::UIButton *PublishPhotoModalViewController::videoPlayButton() const
{
    return m_videoPlayerContainer ? m_videoPlayerContainer->playButton() : nullptr;
}

uik::UIButton *PublishPhotoModalViewController::videoSoundButton() const
{
    return m_videoPlayerContainer ? m_videoPlayerContainer->soundButton() : nullptr;
}

void PublishPhotoModalViewController::showTime(qint64 milliseconds)
{
    const platform::MediaPlayer &player = *m_videoPlayerContainer->player();
    const std::optional<qint64> duration = player.duration();
    // Until the item has loaded its length is unknown, and the counter keeps what it showed.
    if (!player.currentItem() || !duration)
        return;
    // Times are in milliseconds and are shown as m:ss of m:ss. For example, 75500 ms of a 90000 ms
    // video reads "1:15 / 1:30".
    m_videoTimeCounterLabel->setText(QStringLiteral("%1 / %2").arg(
        getFormatedTime(double(milliseconds) / 1000), getFormatedTime(double(*duration) / 1000)));
}

void PublishPhotoModalViewController::setPhoto(std::optional<platform::Image> photo)
{
    m_photo = std::move(photo);
    showPhoto();
}

void PublishPhotoModalViewController::setPreview(std::optional<platform::Image> preview)
{
    m_preview = std::move(preview);
    showPhoto();
}

// The preview is preferred for display, but nothing is shown until the full photo exists, because
// that photo is what a photo publication sends.
void PublishPhotoModalViewController::showPhoto()
{
    if (!m_photo || !m_pictureView)
        return;
    m_pictureView->setImage(uik::UIImage(m_preview ? *m_preview : *m_photo));
    enablePublishButton(true);
}

void PublishPhotoModalViewController::enablePublishButton(bool enabled)
{
    // Every call resets the bar to empty first. This also stops a creeping bar, because the reset
    // changes the generation.
    setPublishProgressPercentage(0);
    if (!m_publishButton)
        return;
    m_publishButton->setEnabled(enabled);
    // The spinner runs exactly while the button is disabled.
    if (enabled)
        m_publishButtonActivityIndicatorView->stopAnimating();
    else
        m_publishButtonActivityIndicatorView->startAnimating();
}

void PublishPhotoModalViewController::enableUserInteraction(bool enabled)
{
    if (isViewLoaded()) {
        m_messageTextView->setEditable(enabled);
        m_typeSegmentedControl->setEnabled(enabled);
        m_pictureCollectionView->setUserInteractionEnabled(enabled);
        m_addTagsSwitch->setEnabled(enabled);
        // The loading copy is hidden only when input is enabled again. publish is what shows it.
        if (enabled)
            m_publishButtonLoading->setHidden(true);
    }
    enablePublishButton(enabled);
}

bool PublishPhotoModalViewController::isVideoSelected() const
{
    const qsizetype position = mediaTypes.indexOf(MediaType::video);
    // This is false when video is not among the media types, and also before the control exists.
    return position >= 0 && m_typeSegmentedControl
        && m_typeSegmentedControl->selectedSegmentIndex() == int(position);
}

void PublishPhotoModalViewController::setPublishProgressPercentage(qint32 percentage)
{
    // Zero or less empties the bar at once. Bumping the generation makes any pending
    // progressAnimationFinished call a no-op.
    if (percentage <= 0) {
        m_publishProgressPercentage = 0;
        ++m_progressGeneration;
        moveProgressBar(0, platform::Duration::zero());
        return;
    }
    // The bar never moves back, except through this reset, and a repeated value does nothing.
    if (m_publishProgressPercentage >= percentage)
        return;
    const qint32 step = percentage - m_publishProgressPercentage;
    // A creep of one step lasts m_publishProgressInterval seconds. Larger jumps take 0.01 s per
    // percent, so a jump from 40 to 100 takes 0.6 s.
    const platform::Duration duration
        = step == 1 ? platform::seconds(m_publishProgressInterval) : platform::seconds(double(step) * 0.01);
    m_publishProgressPercentage = percentage;
    const quint64 generation = ++m_progressGeneration;
    moveProgressBar(qreal(percentage) / 100, duration);
    const std::weak_ptr<PublishPhotoModalViewController> weak = self();
    // The scheduled call carries its generation, so only the latest move of the bar may continue
    // the creep or finish the publication.
    platform::Scheduler::shared().postAfter(duration, [weak, percentage, generation] {
        if (auto modal = weak.lock())
            modal->progressAnimationFinished(percentage, generation);
    });
}

void PublishPhotoModalViewController::progressAnimationFinished(qint32 target, quint64 generation)
{
    // A later move of the bar took this one's place.
    if (generation != m_progressGeneration)
        return;
    // Reaching 100 empties the bar and runs the stored completion handler. std::exchange clears
    // the handler first, so it runs at most once.
    if (target > 99) {
        m_publishProgressPercentage = 0;
        ++m_progressGeneration;
        moveProgressBar(0, platform::Duration::zero());
        if (auto handler = std::exchange(m_publishCompletionHandler, {}))
            handler();
        return;
    }
    // The creep goes on one percent at a time from 1 and stops at creepingLimit, 80. There it
    // waits for the publication's answer, which jumps the bar to 100.
    if (m_publishProgressPercentage >= 1 && m_publishProgressPercentage < creepingLimit)
        setPublishProgressPercentage(m_publishProgressPercentage + 1);
}

void PublishPhotoModalViewController::moveProgressBar(qreal fraction, platform::Duration duration)
{
    // Before the view loads, only the controller's percentage changes, and no bar moves.
    if (!isViewLoaded())
        return;
    auto *panel = static_cast<Panel *>(modalView());
    panel->progressFraction = fraction;
    uik::Animator::shared().animate(duration, [panel] { panel->placeProgress(); });
}

std::optional<QString> PublishPhotoModalViewController::messageText() const
{
    // Before the view loads, the message property is used, and an empty value or the placeholder
    // counts as no message.
    if (!m_messageTextView)
        return message && !message->isEmpty() && *message != photoMessagePlaceholder() ? message
                                                                                       : std::nullopt;
    const QString shown = m_messageTextView->text();
    // The placeholder is never sent as text.
    if (shown.isEmpty() || shown == photoMessagePlaceholder())
        return std::nullopt;
    return shown;
}

void PublishPhotoModalViewController::publish()
{
    // Any earlier wait for a video is cancelled, so only this press can publish.
    m_videoToPublish = -1;
    QVariantMap parameters;
    if (isVideoSelected()) {
        // For a video, the log records where playback stood and whether the final file was already
        // there.
        parameters.insert(QStringLiteral("Current time"),
                          m_videoTimeCounterLabel ? m_videoTimeCounterLabel->text() : QString());
        parameters.insert(QStringLiteral("Content ready"), yesNo(videoURL.has_value()));
    }
    logActionEvent(QStringLiteral("PublishButton"), parameters);
    if (platform == Platform::facebook || platform == Platform::instagram) {
        // These platforms go straight to the share sheet with only the photo. The postToFacebook
        // activity is taken out of the exclusions so that it is offered.
        showActivityViewController(std::nullopt, m_photo, std::nullopt,
                                   QStringList {activity_type::postToFacebook});
        return;
    }
    // Other platforms get nothing beyond the logged press.
    if (platform != Platform::twitter)
        return;
    enableUserInteraction(false);
    setPublishProgressPercentage(1);
    if (m_publishButtonLoading)
        m_publishButtonLoading->setHidden(false);
    // The configured maximum time, in seconds, is spread over the 80 creeping steps. If it is
    // absent it counts as 0, and the bar then creeps to the limit with no pause between steps.
    const double maxTime = remote_number::seconds(configuration().remoteParameterValue(
                                                      QStringLiteral("publishMediaProgressMaxTime")))
                               .value_or(0);
    m_publishProgressInterval = maxTime / double(creepingLimit);
    if (isVideoSelected()) {
        if (videoURL)
            tweetWithPhoto(std::nullopt, videoURL);
        else
            m_videoToPublish = qint32(selectedRow().value_or(0));
        return;
    }
    // A photo creeps four times faster than a video. With a maximum of 40 s, the bar reaches 80
    // after 10 s instead of 40 s.
    m_publishProgressInterval *= 0.25;
    tweetWithPhoto(m_photo, std::nullopt);
}

void PublishPhotoModalViewController::tweetWithPhoto(const std::optional<platform::Image> &photo,
                                                     const std::optional<QUrl> &videoURL)
{
    // With nothing to send, input is given back and an error is shown, and the modal stays open.
    if (!photo && !videoURL) {
        enableUserInteraction(true);
        AlertViewController::showError(Utils::errorWithMessage(QString()),
                                       eventName + QStringLiteral(".tweet"), false,
                                       localized(QStringLiteral("PublishMedia.Error")), std::nullopt, {});
        return;
    }
    const std::optional<QString> text = messageText();
    // A provider may forbid direct publication for an item. The share sheet is then used, offering
    // its allowed activities.
    if (!isPublicationAllowed) {
        showActivityViewController(text, photo, videoURL, allowedActivityTypes);
        return;
    }
    // The check answers once, within its time-out; the modal stays until it has.
    platform::RemoteFunctions::shared().call(
        availabilityFunctionName(), QVariant(),
        [modal = self(), photo, videoURL, text](QVariant data, platform::OptionalError error) {
            if (error) {
                StatisticsHelperSwift::logError(error, modal->eventName,
                                                QStringLiteral("ZodIzevod remote function call"), true);
            } else if (data.typeId() == QMetaType::Bool && data.toBool()) {
                modal->publishMediaToTwitter(photo, videoURL, text, modal->doneText);
                return;
            }
            modal->showActivityViewController(text, photo, videoURL, modal->allowedActivityTypes);
        });
}

void PublishPhotoModalViewController::publishMediaToTwitter(const std::optional<platform::Image> &photo,
                                                            const std::optional<QUrl> &videoURL,
                                                            const std::optional<QString> &text,
                                                            const std::optional<QString> &doneText)
{
    const std::weak_ptr<PublishPhotoModalViewController> weak = self();
    const QString done = doneText.value_or(localized(QStringLiteral("PublishMedia.Done")));
    // The handler runs when the bar reaches 100, so a success shows the full bar before the dialog
    // goes. After that the done message appears, and when it closes, the share-the-app prompt may
    // follow.
    m_publishCompletionHandler = [weak, done] {
        auto modal = weak.lock();
        if (!modal)
            return;
        modal->dismissModal(true, [weak, done] {
            AlertViewController::showMessage(done, false, [weak] {
                if (auto dismissed = weak.lock())
                    dismissed->showShareAppModal();
            });
        });
    };
    // A video URL makes this a video publication even though a photo may also be passed.
    const MediaType type = videoURL ? MediaType::video : MediaType::photo;
    const QString timedEvent
        = Utils::uncapitalizeString(eventName) + QStringLiteral("Publishing") + media_type::displayName(type);
    // The timed event is named after the event name and the media type, and it is stopped only on
    // success.
    StatisticsHelper::logTimeEventStart(timedEvent, true);
    TwitterManagerSwift::tweet(
        text, photo, videoURL,
        [modal = self(), photo, videoURL, text, timedEvent, type](platform::OptionalError error) {
            if (error) {
                StatisticsHelperSwift::logError(error, modal->eventName, QStringLiteral("Direct publication"),
                                                true);
                StatisticsHelper::logErrorEvent(
                    Utils::uncapitalizeString(modal->eventName) + QStringLiteral("Published"),
                    {{QStringLiteral("Code"), error->code},
                     {QStringLiteral("Description"), error->localizedDescription()},
                     {QStringLiteral("Failure reason"), error->failureReason()}});
                // When the direct publication fails, the same content is offered through the share
                // sheet.
                modal->showActivityViewController(text, photo, videoURL, modal->allowedActivityTypes);
                return;
            }
            StatisticsHelper::logTimeEventStop(timedEvent);
            StatisticsHelper::userDidPositiveAction();
            modal->logPublicationEvent(type, text, true);
            if (auto delegate = modal->delegate.lock())
                delegate->mediaPublished();
            // Jumping to 100 makes progressAnimationFinished run the stored completion handler.
            modal->setPublishProgressPercentage(100);
        });
}

void PublishPhotoModalViewController::showActivityViewController(
    const std::optional<QString> &text, const std::optional<platform::Image> &image,
    const std::optional<QUrl> &videoURL, const std::optional<QStringList> &includedActivityTypes)
{
    // Callers may be on a background or network thread, so the sheet is built and shown on the
    // main queue. The block holds the modal until the sheet completes.
    platform::MainQueue::async([modal = self(), text, image, videoURL, includedActivityTypes] {
        ShareSheetRequest request {text, image, videoURL, excludedActivityTypes(includedActivityTypes)};
        uik::UIWindow *window = uik::UIApplication::shared().keyWindow();
        std::shared_ptr<uik::UIViewController> root = window ? window->rootViewController() : nullptr;
        // The sheet is anchored to the root view's full bounds. Without a key window, it gets a
        // null root and an empty rect.
        const QRectF anchor = root ? root->view()->bounds() : QRectF();
        ShareActivitySheet::shared()->share(root, anchor, request,
                                            [modal, videoURL](std::optional<QString> activityType,
                                                              bool completed, platform::OptionalError error) {
                                                modal->activityCompleted(activityType, completed, error,
                                                                         videoURL);
                                            });
    });
}

void PublishPhotoModalViewController::activityCompleted(const std::optional<QString> &activityType,
                                                        bool completed, const platform::OptionalError &error,
                                                        const std::optional<QUrl> &videoURL)
{
    if (error) {
        StatisticsHelperSwift::logError(error, eventName,
                                        QStringLiteral("Activity ") + activityType.value_or(QString()), true);
    }
    // If the sheet was dismissed without completing, input is restored and the dialog stays open
    // for another try.
    if (!completed) {
        enableUserInteraction(true);
        return;
    }
    const MediaType type = videoURL ? MediaType::video : MediaType::photo;
    // A post from the share sheet counts as a publication only on Platform::twitter, and it is
    // logged as not direct and without text.
    if (platform == Platform::twitter && activityType == activity_type::postToTwitter)
        logPublicationEvent(type, std::nullopt, false);
    QVariantMap parameters = eventParameters.value_or(QVariantMap());
    parameters.insert(QStringLiteral("Type"), media_type::displayName(type));
    if (activityType)
        parameters.insert(QStringLiteral("Application"), *activityType);
    StatisticsHelper::logActionEvent(
        Utils::uncapitalizeString(eventName) + QStringLiteral("SentToApplication"), parameters);
    if (auto provider = delegate.lock())
        provider->mediaSentToApplication();
    // Dismissal here is not animated. The share-the-app check follows, and it runs at most once
    // per controller.
    dismissModal(false, [modal = self()] { modal->showShareAppModal(); });
}

void PublishPhotoModalViewController::dismissModal(bool animated, std::function<void()> completion)
{
    // A modal that published without being shown has nothing to take off the screen.
    if (!parent()) {
        if (completion)
            completion();
        return;
    }
    dismissViewControllerAnimated(animated, std::move(completion));
}

void PublishPhotoModalViewController::logPublicationEvent(MediaType type, const std::optional<QString> &text,
                                                          bool isDirect)
{
    QVariantMap parameters = eventParameters.value_or(QVariantMap());
    parameters.insert(QStringLiteral("Direct"), yesNo(isDirect));
    // Each key of eventTextParameters is logged as Yes when the sent text contains its value. For
    // example, with the text "Go team #win" and a tagString of "#win", Tags is Yes.
    if (text && !text->isEmpty()) {
        if (eventTextParameters) {
            for (auto it = eventTextParameters->cbegin(); it != eventTextParameters->cend(); ++it)
                parameters.insert(it.key(), yesNo(text->contains(it.value())));
        }
        if (tagString && !tagString->isEmpty())
            parameters.insert(QStringLiteral("Tags"), yesNo(text->contains(*tagString)));
    }
    const QString name = Utils::uncapitalizeString(eventName) + QStringLiteral("Published");
    // The type-specific event is logged before Type is added, so only the general event carries
    // Type.
    if (useTypeSpecificEvent)
        StatisticsHelper::logActionEvent(name + media_type::displayName(type), parameters);
    parameters.insert(QStringLiteral("Type"), media_type::displayName(type));
    StatisticsHelper::logActionEvent(name, parameters);
}

void PublishPhotoModalViewController::logActionEvent(const QString &name, const QVariantMap &parameters)
{
    // The caller's parameters override the provider's eventParameters. Type overrides both
    // whenever a segment is selected.
    QVariantMap all = merged(eventParameters.value_or(QVariantMap()), parameters);
    if (m_typeSegmentedControl && m_typeSegmentedControl->selectedSegmentIndex() >= 0)
        all.insert(QStringLiteral("Type"),
                   isVideoSelected() ? QStringLiteral("Video") : QStringLiteral("Photo"));
    // Unlike the published events, this name keeps eventName's capitalisation.
    StatisticsHelper::logActionEvent(eventName + name, all);
}

std::optional<qint64> PublishPhotoModalViewController::selectedRow() const
{
    if (!m_pictureCollectionView)
        return std::nullopt;
    const std::vector<uik::IndexPath> selected = m_pictureCollectionView->indexPathsForSelectedItems();
    if (selected.empty())
        return std::nullopt;
    // Only the first selected item counts. No selection gives nullopt, which callers read as row
    // 0.
    return selected.front().row;
}

bool PublishPhotoModalViewController::isShowingSelection(bool isVideo, std::optional<qint64> row) const
{
    // Both the media type and the row must match what was requested, including a missing selection
    // matching another missing selection.
    return isVideoSelected() == isVideo && selectedRow() == row;
}

void PublishPhotoModalViewController::showMedia()
{
    const std::shared_ptr<PublishPhotoModalDelegate> provider = delegate.lock();
    // Without a provider, all that can be shown is a photo set directly.
    if (!provider) {
        showPhoto();
        return;
    }
    // The old item's video URL is cleared, so a publish pressed meanwhile waits for the new file.
    videoURL.reset();
    const bool isVideo = isVideoSelected();
    if (m_pictureView)
        m_pictureView->setImage(std::nullopt);
    if (m_videoPlayerContainer) {
        m_videoPlayerContainer->setHidden(true);
        m_videoPlayerContainer->player()->pause();
    }
    enablePublishButton(false);
    if (isVideo && m_videoPlayerContainer) {
        m_videoPlayerContainer->setSyncLayer(nullptr);
        // Hidden until the video has played to its end: the provider's answer starts it.
        videoPlayButton()->setHidden(true);
    }
    QString timedEvent = eventName + QStringLiteral("Loading");
    // The first loading ever is timed under its own name: "FirstTime" is appended while that event
    // has never been counted.
    if (StatisticsHelper::getCountOfTimeEvent(timedEvent + QStringLiteral("FirstTime")) == 0)
        timedEvent += QStringLiteral("FirstTime");
    StatisticsHelper::logTimeEventStart(timedEvent, true);

    const std::optional<qint64> row = selectedRow();
    // Without a selection, index 0 is requested, but the row stays nullopt for the staleness
    // check.
    const int index = int(row.value_or(0));
    // The provider gets the message exactly as shown, the placeholder included.
    const QString text = m_messageTextView ? m_messageTextView->text() : QString();
    const qreal width = m_pictureView ? m_pictureView->bounds().width() : 0;
    const std::weak_ptr<PublishPhotoModalViewController> weak = self();
    platform::DispatchQueue::runInBackground([provider, weak, isVideo, row, index, text, width, timedEvent] {
        provider->getMediaForIndex(
            index, isVideo, text, width,
            [weak, isVideo, row, timedEvent](PublishPhotoModalPreview preview) {
                platform::MainQueue::async([weak, isVideo, row, timedEvent, preview] {
                    auto modal = weak.lock();
                    // The user has moved on to another item or type meanwhile.
                    if (!modal || !modal->isShowingSelection(isVideo, row))
                        return;
                    // The timed event stops only when a video preview starts playing. A photo
                    // preview leaves it running.
                    if (isVideo && preview.videoAsset && preview.animationLayer) {
                        modal->playVideoPreview(*preview.videoAsset, preview.animationLayer);
                        StatisticsHelper::logTimeEventStop(timedEvent);
                    } else if (!isVideo) {
                        modal->setPreview(preview.preview);
                    }
                    if (preview.message && modal->m_messageTextView)
                        modal->m_messageTextView->setText(*preview.message);
                    // These values replace the previous item's settings even when the preview
                    // leaves them empty.
                    modal->tagString = preview.tagString;
                    modal->eventParameters = preview.eventParameters;
                    modal->isPublicationAllowed = preview.isPublicationAllowed;
                    modal->allowedActivityTypes = preview.allowedActivityTypes;
                    // Publishing is allowed once the preview is in, before the full photo or video
                    // has arrived.
                    modal->enablePublishButton(true);
                });
            },
            [weak, isVideo, row, index](std::optional<platform::Image> photo, std::optional<QUrl> url,
                                        platform::OptionalError error) {
                platform::MainQueue::async([weak, isVideo, row, index, photo, url, error] {
                    auto modal = weak.lock();
                    if (!modal || !modal->isShowingSelection(isVideo, row))
                        return;
                    if (error) {
                        StatisticsHelperSwift::logError(error, modal->eventName,
                                                        QStringLiteral("Media showing"), false);
                        modal->dismissAndShowError(*error, modal->eventName + QStringLiteral(".showMedia"));
                        return;
                    }
                    // The full photo makes showPhoto display the image and enable the button.
                    modal->setPhoto(photo);
                    modal->videoURL = url;
                    if (!url)
                        return;
                    // If publish was pressed for this row while its video was still being made, it
                    // is sent now.
                    if (modal->m_videoToPublish == index) {
                        modal->logActionEvent(QStringLiteral("videoReadyForPublication"));
                        modal->tweetWithPhoto(std::nullopt, url);
                    }
                    // The final file replaces the quick cut only if the cut has stopped and is
                    // waiting.
                    modal->playVideoFileIfWaiting(*url);
                });
            });
    });
}

void PublishPhotoModalViewController::playVideoPreview(
    const QUrl &asset, const PublishPhotoModalPreview::AnimationLayerFactory &animationLayer)
{
    if (!m_videoPlayerContainer)
        return;
    VideoPlayer &video = *m_videoPlayerContainer;
    // The cut plays from its start. The animation layer is made once per preview.
    video.load(asset, true);
    video.play();
    // Attached once the cut plays: an attached layer would keep the player from loading it.
    if (QWidget *animation = animationLayer())
        video.setSyncLayer(new SynchronizedLayer(animation));
}

void PublishPhotoModalViewController::playVideoFileIfWaiting(const QUrl &file)
{
    if (!m_videoPlayerContainer)
        return;
    VideoPlayer &video = *m_videoPlayerContainer;
    // If the player is still playing, or the play button is already back, the file is not loaded
    // here. The play button then starts over through showMedia.
    if (video.player()->timeControlStatus() != platform::MediaPlayer::TimeControlStatus::paused
        || !video.playButton()->isHidden())
        return;
    video.load(file, true);
    video.play();
}

void PublishPhotoModalViewController::typeValueChanged()
{
    logActionEvent(QStringLiteral("ChangeTypeControl"));
    showMedia();
}

void PublishPhotoModalViewController::playVideo()
{
    logActionEvent(QStringLiteral("PlayButton"));
    // Play does not resume anything. It requests the selected media again from the provider.
    showMedia();
}

void PublishPhotoModalViewController::setVideoSound()
{
    // The logged value is the sound state before the toggle: Yes when the sound was on.
    logActionEvent(QStringLiteral("VideoSoundButton"),
                   {{QStringLiteral("Enabled"), yesNo(!m_videoPlayerContainer->player()->isMuted())}});
    m_videoPlayerContainer->toggleSound();
}

void PublishPhotoModalViewController::showPlayButton()
{
    if (auto *button = videoPlayButton())
        button->setHidden(false);
}

void PublishPhotoModalViewController::selectItem(qint64 row)
{
    if (!m_pictureCollectionView)
        return;
    m_pictureCollectionView->selectItem(uik::IndexPath {0, row}, true,
                                        uik::UICollectionView::centeredHorizontally);
    // A programmatic selection goes through the same path as a tap, including its log event.
    m_strip->didSelectItem(*m_pictureCollectionView, uik::IndexPath {0, row});
}

void PublishPhotoModalViewController::editTitle()
{
    if (!m_messageTextView || m_messageTextView->isFirstResponder())
        return;
    // The placeholder is cleared before editing, so the user never types after it.
    if (m_messageTextView->text() == photoMessagePlaceholder())
        m_messageTextView->setText(QString());
    m_messageTextView->becomeFirstResponder();
}

void PublishPhotoModalViewController::resignKeyboard()
{
    if (m_messageTextView)
        m_messageTextView->resignFirstResponder();
}

bool PublishPhotoModalViewController::shouldChangeText(const QString &text, qsizetype start, qsizetype length,
                                                       const QString &replacement) const
{
    // Only Platform::twitter limits the length of the message.
    if (platform != Platform::twitter)
        return true;
    // A range outside the current text is refused.
    if (start < 0 || length < 0 || start + length > text.size())
        return false;
    // The length after the edit must fit. With a limit of 10, replacing 2 characters of an
    // 8-character text with 4 characters gives 10 and is allowed; with 5 characters it gives 11
    // and is refused.
    return text.size() - length + replacement.size() <= maxMessageLength;
}

QString PublishPhotoModalViewController::cutToTweetLength(const QString &text)
{
    if (text.size() <= maxMessageLength)
        return text;
    // The first max+1 characters are searched, so a word that ends exactly at the limit is kept.
    // With a limit of 10, "abcd efghi jk" becomes "abcd efghi".
    const qsizetype space = text.left(maxMessageLength + 1).lastIndexOf(u' ');
    if (space >= 0)
        return text.left(space);
    // If there is no space, the text is cut hard at the limit, one character shorter when the cut
    // would split a surrogate pair.
    qsizetype cut = maxMessageLength;
    // Both halves of a surrogate pair go, or neither.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

QString PublishPhotoModalViewController::messageWithTags(const QString &text, const QString &tags, bool add)
{
    // Words are split on single spaces. Adding appends only the tags not already present; removing
    // drops every word equal to a tag. With the tags "#a #b", "Go #a" becomes "Go #a #b" when
    // adding and "Go" when removing.
    QStringList words = text.split(u' ');
    QStringList tagList = tags.split(u' ');
    if (add) {
        tagList.removeIf([&](const QString &tag) { return words.contains(tag); });
        words += tagList;
    } else {
        words.removeIf([&](const QString &word) { return tagList.contains(word); });
    }
    return cutToTweetLength(words.join(u' '));
}

void PublishPhotoModalViewController::addTagsSwitchValueChanged()
{
    if (platform != Platform::twitter || !m_messageTextView)
        return;
    // The switch's new state decides whether tags are added or removed. The result is cut to the
    // message limit.
    m_messageTextView->setText(
        messageWithTags(m_messageTextView->text(), tagString.value_or(QString()), m_addTagsSwitch->isOn()));
}

void PublishPhotoModalViewController::dismissAndShowError(const platform::Error &error, const QString &name)
{
    // Only the first error is shown, until viewDidAppear clears the flag. Later errors are still
    // logged by their callers.
    if (m_willShowError)
        return;
    m_willShowError = true;
    dismissModal(true, [error, name] { AlertViewController::showError(error, name, false); });
}

void PublishPhotoModalViewController::showShareAppModal()
{
    // This check runs at most once per controller, whatever its outcome.
    if (m_hasCheckedShareAppModal)
        return;
    m_hasCheckedShareAppModal = true;
    const qint64 shared = StatisticsHelper::linkSharingDate();
    bool isSession = false;
    const std::optional<QJsonValue> sessions = configuration().remoteParameterJSON(
        AppConfigSwift::Parameter::shareAppModalAfterFanMediaPublishedSessions);
    // The remote parameter is a list of session numbers. The prompt is due only in a session whose
    // number is on that list.
    if (sessions && sessions->isArray()) {
        for (const QJsonValue &session : sessions->toArray())
            isSession = isSession
                || (session.isDouble() && session.toInteger() == StatisticsHelper::sessionCount());
    }
    // A sharing date of 0 means no link was ever shared. Otherwise more than 604800 seconds must
    // have passed since the share.
    const bool quietWeekOver = shared == 0 || Utils::unixTimeNow() - shared > shareAppQuietSeconds;
    if (quietWeekOver && isSession) {
        if (auto prompt = ShareAppViewController::instantiate()) {
            // The flow milestone is set when the prompt closes. When no prompt is shown, it is set
            // at once below.
            prompt->show([] { UserFlowManagerObjC::setNdde(publicationFlowNode); });
            return;
        }
    }
    UserFlowManagerObjC::setNdde(publicationFlowNode);
}

std::optional<QVariantMap> PublishPhotoModalViewController::getViewEventParameters()
{
    QStringList names;
    for (MediaType type : mediaTypes)
        names.append(media_type::displayName(type));
    // The display names of the media types are joined with ", ". A "Media types" key in
    // viewEventParameters overrides this value.
    QVariantMap parameters {{QStringLiteral("Media types"), names.join(QStringLiteral(", "))}};
    return merged(parameters, viewEventParameters.value_or(QVariantMap()));
}

QString PublishPhotoModalViewController::getFormatedTime(double seconds)
{
    const qint64 whole = qint64(std::trunc(seconds));
    // Fractions of a second are dropped, and minutes are taken modulo 60, so 3725 s reads 2:05.
    return QString::asprintf("%d:%02d", int((whole / 60) % 60), int(whole % 60));
}

} // namespace velmorant
