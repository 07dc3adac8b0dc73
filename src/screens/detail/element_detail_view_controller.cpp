/*
 * Shows one content item in detail: its author and target, date, story, message with tagged names,
 * a photo or video, and a link's texts, with a toolbar button that opens the link. loadView builds
 * the views inside a scroll view, and viewDidLoad reads the item's records from the database and
 * fills the texts. loadMedia then downloads the picture, and showDetailsWithPhoto sizes it, shows
 * the link views, stops the activity indicator and starts any video. layOutContent places every
 * view by hand from top to bottom and runs again on each layout pass. Links and videos leave the
 * screen only with an http or https scheme.
 */
#include "element_detail_view_controller.h"

#include "core/errors/app_error.h"
#include "core/images/image_helper.h"
#include "core/images/picture_request.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "platform/foundation/string_format.h"
#include "platform/qtuikit/ca_layer.h"
#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/qtuikit/ui_view.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/model/database_helper.h"
#include "social/model/tag.h"
#include "ui_kit/style/app_ui.h"

#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace velmorant {

namespace uik = platform::uik;

namespace {
// The source name under which every error of this screen is logged.
const QString kSource = QStringLiteral("elementDetail");

/// Only web addresses leave the screen, as a link to open or a video to play.
bool isWebAddress(const QUrl &address)
{
    // The scheme is lowered first, so "HTTPS" passes while "file" or an empty scheme does not.
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void refuseAddress(const QUrl &address, const QString &notes)
{
    // Nothing is opened. The refusal is logged as an error naming the scheme, with `notes` telling
    // which action was refused.
    const Error refused {
        AppErrorDomain,
        AppErrorCode::other,
        QStringLiteral("An address with the scheme \"%1\" is not opened").arg(address.scheme()),
        {}};
    StatisticsHelperSwift::logError(refused, kSource, notes, true);
}
constexpr qreal kMargin = 10;
constexpr qreal kSpacing = 8;
constexpr qreal kPictureSide = 40;
// Texts beside the picture start at 10 + 40 + 8 = 58, and the content below the header starts at
// the same 58.
constexpr qreal kTextLeft = kMargin + kPictureSide + kSpacing;
constexpr qreal kHeaderBottom = kMargin + kPictureSide + kSpacing;
// A narrower picture is not worth the room it would take above the texts.
constexpr qreal kMinimumPhotoWidth = 100;

bool isEmpty(const std::optional<QString> &text)
{
    // A missing text and an empty one count alike.
    return !text || text->isEmpty();
}

std::shared_ptr<uik::LayoutConstraint> constraintNamed(const QString &identifier)
{
    // Only a holder for a constant: layOutContent reads these constants itself to place the views.
    auto constraint = std::make_shared<uik::LayoutConstraint>();
    constraint->identifier = identifier;
    return constraint;
}

uik::UITextView *makeReadOnlyTextView(const uik::UIFont &font)
{
    auto *view = new uik::UITextView();
    view->setEditable(false);
    view->setScrollEnabled(false);
    view->setFont(font);
    // Flush with the labels above and below.
    view->setTextContainerInset(uik::EdgeInsets {8, 0, 8, 0});
    // Hidden until a fill step or showDetailsWithPhoto finds text for it.
    view->setHidden(true);
    return view;
}

/// Places a view at `top` with the height its text needs at the width, or with no height when hidden;
/// answers where the next view goes.
qreal stack(uik::UIView &view, qreal top, qreal width)
{
    // With top 58 and a text that needs 39.2 points, the view gets height 40 and the next view
    // starts at 58 + 40 + 8 = 106. A hidden view gets no height and leaves the same top for the
    // next view.
    const qreal height = view.isHidden() ? 0 : std::ceil(view.sizeThatFits(QSizeF(width, 0)).height());
    view.setFrame(QRectF(kMargin, top, width, height));
    return view.isHidden() ? top : top + height + kSpacing;
}

} // namespace

// The three constraints are named holders only. viewDidLoad, showDetailsWithPhoto and
// layOutContent share their constants.
ElementDetailViewController::ElementDetailViewController()
    : m_contentViewHeight(constraintNamed(QStringLiteral("contentViewHeight")))
    , m_imageViewWidth(constraintNamed(QStringLiteral("imageViewWidth")))
    , m_imageViewHeight(constraintNamed(QStringLiteral("imageViewHeight")))
{
    // Downloads at the given size when one is passed (the profile picture) and at full size
    // otherwise (the photo). The sized download's extra byte data is dropped, so both paths answer
    // the same completion.
    m_pictureLoader
        = [](const QString &url, const std::optional<QSizeF> &size, PictureCompletion completion) {
              if (size) {
                  ImageHelper::sharedInstance().downloadWithURL(
                      url, *size, true, false,
                      [completion = std::move(completion)](std::optional<platform::Image> image,
                                                           OptionalError error, QByteArray) {
                          completion(std::move(image), std::move(error));
                      });
              } else {
                  ImageHelper::sharedInstance().downloadWithURL(url, std::move(completion));
              }
          };
}

ElementDetailViewController::~ElementDetailViewController() = default;

void ElementDetailViewController::loadView()
{
    BaseViewController::loadView();
    uik::UIView *root = view();
    root->setBackgroundColor(Qt::white);

    // The scroll view follows the root view's size. All content views go inside it, but the
    // activity indicator goes on the root view.
    m_scrollView = new uik::UIScrollView(root->bounds());
    m_scrollView->setAutoresizingMask(uik::UIView::flexibleWidth | uik::UIView::flexibleHeight);
    root->addSubview(m_scrollView);

    m_profilePictureImage = new uik::UIImageView(QRectF(kMargin, kMargin, kPictureSide, kPictureSide));
    m_profilePictureImage->setContentMode(uik::ContentMode::scaleAspectFill);

    m_nameLabel = new uik::UILabel();
    m_nameLabel->setFont(AppUI::font(AppUI::fontNameBold(), 15));
    m_sourceLabel = new uik::UILabel();
    m_sourceLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 13));
    m_sourceLabel->setTextColor(AppUI::textHighlightedColor());
    // Shown only when the item has a target, which viewDidLoad checks.
    m_sourceLabel->setHidden(true);
    m_datetimeLabel = new uik::UILabel();
    m_datetimeLabel->setFont(AppUI::font(AppUI::fontNameLight(), 13));
    m_datetimeLabel->setTextColor(Qt::darkGray);

    m_descriptionLabel = new uik::UILabel();
    m_descriptionLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 14));
    m_descriptionLabel->setTextColor(Qt::darkGray);
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setHidden(true);

    m_messageTextView = makeReadOnlyTextView(AppUI::font(AppUI::fontNameStandard(), 16));

    m_imageView = new uik::UIImageView();
    m_imageView->setContentMode(uik::ContentMode::scaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->setHidden(true);

    m_attachmentTitleLabel = new uik::UILabel();
    m_attachmentTitleLabel->setFont(AppUI::font(AppUI::fontNameBold(), 15));
    m_attachmentTitleLabel->setNumberOfLines(0);
    m_attachmentTitleLabel->setHidden(true);
    m_attachmentDescriptionTextView = makeReadOnlyTextView(AppUI::font(AppUI::fontNameStandard(), 14));
    m_attachmentCaptionTextView = makeReadOnlyTextView(AppUI::font(AppUI::fontNameLight(), 12));

    for (uik::UIView *subview : std::initializer_list<uik::UIView *> {
             m_profilePictureImage, m_nameLabel, m_sourceLabel, m_datetimeLabel, m_descriptionLabel,
             m_messageTextView, m_imageView, m_attachmentTitleLabel, m_attachmentDescriptionTextView,
             m_attachmentCaptionTextView})
        m_scrollView->addSubview(subview);

    m_activityIndicator = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::large);
    root->addSubview(m_activityIndicator);
    // Spins from the start until showDetailsWithPhoto stops it after the media step.
    m_activityIndicator->startAnimating();

    // Needs the controller to be owned by a shared pointer, as the registered scenes make it. The
    // button holds it weakly, so the button does not keep the screen alive.
    std::weak_ptr<ElementDetailViewController> weak
        = std::static_pointer_cast<ElementDetailViewController>(shared_from_this());
    m_openLinkButton = uik::UIBarButtonItem::withTitle(QString(), uik::UIBarButtonItem::Style::plain,
                                                       [weak](uik::UIBarButtonItem &) {
                                                           if (auto self = weak.lock())
                                                               self->openLink();
                                                       });
    setToolbarItems({m_openLinkButton});
}

void ElementDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // `m_element` must already be set, since everything below reads it.
    m_openLinkButton->setTitle(getLocalizedString(QStringLiteral("ELEMENT_DETAIL_OPEN_LINK_BUTTON")));

    std::optional<Profile> actor;
    std::optional<Profile> target;
    std::optional<Attachment> link;
    std::optional<Attachment> media;
    std::optional<Attachment> still;
    QStringList tagNames;
    // All records are read in one database block; later steps use only the copies taken here.
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // A tweet downloaded again since the caller read it has new attachments under the same row.
        if (m_element.rowId != 0)
            if (const std::optional<ContentItem> current = ContentItem::fetch(context, m_element.rowId)) {
                m_element.link = current->link;
                m_element.media = current->media;
            }
        if (m_element.actor)
            actor = Profile::fetch(context, *m_element.actor);
        if (m_element.target)
            target = Profile::fetch(context, *m_element.target);
        if (m_element.link)
            link = Attachment::fetch(context, *m_element.link);
        if (m_element.media)
            media = Attachment::fetch(context, *m_element.media);
        // A video's still picture is the media attachment's own image attachment.
        if (media && media->image)
            still = Attachment::fetch(context, *media->image);
        // Without a row there are no tags to read.
        if (m_element.rowId == 0)
            return;
        for (const Tag &tag : Tag::fetchOfContentItem(context, m_element.rowId)) {
            const std::optional<Profile> profile
                = tag.profile ? Profile::fetch(context, *tag.profile) : std::nullopt;
            // Tags whose profile is gone or has no name are left out.
            if (profile && !isEmpty(profile->name))
                tagNames << *profile->name;
        }
    });

    fillActor(actor);
    if (target) {
        // With a target, the source label takes the left of the second header row and the date
        // moves to the right of the same row.
        m_sourceLabel->setText(QStringLiteral("► ") + target->name.value_or(QString()));
        m_sourceLabel->setHidden(false);
        m_datetimeLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Without a created date, the date label stays empty.
    if (m_element.createdDate)
        m_datetimeLabel->setText(Utils::shortDateTimeString(fromStoreDate(*m_element.createdDate)));
    if (!isEmpty(m_element.story)) {
        m_descriptionLabel->setText(*m_element.story);
        m_descriptionLabel->setHidden(false);
    }
    fillMessage(tagNames);
    fillLink(link);
    // The picture area spans the screen until a picture says otherwise, so that a video without a still
    // picture still gets its square.
    m_imageViewWidth->constant = view()->bounds().width();
    layOutContent();
    loadMedia(media, still);
}

void ElementDetailViewController::fillActor(const std::optional<Profile> &actor)
{
    // A picture is asked for only with an actor who has a picture address. Otherwise the picture
    // view is hidden, and the name, if any, still shows.
    if (actor && !isEmpty(actor->pictureUrl)) {
        auto border = std::make_shared<uik::CALayer>();
        border->setBorderWidth(1);
        border->setBorderColor(QColor(97, 180, 224));
        // The border sits one point outside the 40-point picture on every side, making it 42 by
        // 42.
        border->setFrame(QRectF(-1, -1, kPictureSide + 2, kPictureSide + 2));
        m_profilePictureImage->addSublayer(border);
        // The completion holds `m_alive` only weakly, so it does nothing once that token has gone
        // with the controller.
        std::weak_ptr<bool> alive = m_alive;
        QPointer<uik::UIImageView> picture = m_profilePictureImage;
        // Asked again when drawn after a download cancelled from elsewhere; goes with the picture view.
        auto *request = new PictureRequest(m_profilePictureImage);
        request->load(
            PictureRequest::uncancellable(
                [loader = m_pictureLoader, url = *actor->pictureUrl,
                 size = m_profilePictureImage->frame().size()](PictureRequest::Completion completion) {
                    loader(url, size, std::move(completion));
                }),
            [alive, picture](std::optional<platform::Image> image, OptionalError error) {
                if (error)
                    StatisticsHelperSwift::logError(error, kSource,
                                                    QStringLiteral("Actor profile picture download"), true);
                if (alive.expired() || !picture)
                    return;
                // A missing image clears the picture rather than keeping an older one.
                picture->setImage(image ? std::optional(uik::UIImage(*image)) : std::nullopt);
            });
    } else {
        m_profilePictureImage->setHidden(true);
    }
    if (actor)
        m_nameLabel->setText(actor->name.value_or(QString()));
}

void ElementDetailViewController::fillMessage(const QStringList &tagNames)
{
    QString message = m_element.text.value_or(QString());
    if (!tagNames.isEmpty()) {
        const QString tagLine
            = platform::formatLocalized(getLocalizedString(QStringLiteral("ELEMENT_DETAIL_TAG_WITH_TEXT")),
                                        {tagNames.join(QStringLiteral(", "))});
        // Text "Hi" with tags A and B becomes "Hi", a blank line, then the tag line filled with
        // "A, B". With no text, the tag line stands alone.
        message = message.isEmpty() ? tagLine : message + QStringLiteral("\n\n") + tagLine;
    }
    // With neither text nor tags, the message view stays hidden.
    if (message.isEmpty())
        return;
    m_messageTextView->setText(message);
    m_messageTextView->setHidden(false);
}

void ElementDetailViewController::fillLink(const std::optional<Attachment> &link)
{
    if (!link)
        return;
    // The address later decides whether the toolbar shows. The texts set here stay hidden until
    // showDetailsWithPhoto shows those that are not empty.
    m_url = link->url;
    m_attachmentTitleLabel->setText(link->title.value_or(QString()));
    m_attachmentDescriptionTextView->setText(link->text.value_or(QString()));
    m_attachmentCaptionTextView->setText(link->note.value_or(QString()));
}

void ElementDetailViewController::loadMedia(const std::optional<Attachment> &media,
                                            const std::optional<Attachment> &still)
{
    std::optional<QString> pictureURL;
    std::optional<QString> videoURL;
    // Type 1 shows the media's own address as the picture. Type 2 plays that address as video and
    // shows its still picture's address, if any. Any other type shows no media.
    if (media && media->type == 1) {
        pictureURL = media->url;
    } else if (media && media->type == 2) {
        videoURL = media->url;
        pictureURL = still ? still->url : std::nullopt;
    }
    // With no picture to load, the details are shown at once, and a video still plays.
    if (isEmpty(pictureURL)) {
        showDetailsWithPhoto(std::nullopt, videoURL);
        return;
    }
    std::weak_ptr<ElementDetailViewController> weak
        = std::static_pointer_cast<ElementDetailViewController>(shared_from_this());
    // Created once on the root view and reused for later loads.
    if (!m_pictureRequest)
        m_pictureRequest = new PictureRequest(view());
    m_pictureRequest->load(
        PictureRequest::uncancellable(
            [loader = m_pictureLoader, url = *pictureURL](PictureRequest::Completion completion) {
                loader(url, std::nullopt, std::move(completion));
            }),
        [weak, videoURL](std::optional<platform::Image> image, OptionalError error) {
            if (error)
                StatisticsHelperSwift::logError(error, kSource, QStringLiteral("Photo download"), true);
            if (auto self = weak.lock())
                self->showDetailsWithPhoto(image, videoURL);
        });
}

void ElementDetailViewController::showDetailsWithPhoto(const std::optional<platform::Image> &photo,
                                                       const std::optional<QString> &videoURL)
{
    const QSizeF viewSize = view()->bounds().size();
    const QSizeF photoSize = photo ? photo->size() : QSizeF();
    // Photos narrower than 100 points are not shown and take no height.
    if (photo && photoSize.width() >= kMinimumPhotoWidth) {
        // The width is the smaller of the view's width and twice the photo's, and the height keeps
        // the photo's ratio. A 300 by 200 photo on a 375-wide view gets 375 by 250.
        qreal width = std::min(viewSize.width(), 2 * photoSize.width());
        // On a tablet the width is also capped by the view's shorter side: a 1024 by 768 view with
        // an 800 by 600 photo gives 768 by 576.
        if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad)
            width = std::min(width, std::min(viewSize.width(), viewSize.height()));
        m_imageView->setImage(uik::UIImage(*photo));
        m_imageViewWidth->constant = width;
        m_imageViewHeight->constant = width * photoSize.height() / photoSize.width();
        m_imageView->setHidden(false);
    } else {
        // The width keeps its earlier value, which playVideo uses as the video's side.
        m_imageViewHeight->constant = 0;
    }

    // Only link views that have text are shown.
    m_attachmentTitleLabel->setHidden(m_attachmentTitleLabel->text().isEmpty());
    m_attachmentDescriptionTextView->setHidden(m_attachmentDescriptionTextView->text().isEmpty());
    m_attachmentCaptionTextView->setHidden(m_attachmentCaptionTextView->text().isEmpty());

    // The toolbar with the open-link button shows only when there is a link.
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(!m_url.has_value(), true);
    if (!m_url && uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad)
        setToolbarItems({});

    // Laid out again for the new picture and link views, before the indicator stops.
    layOutContent();
    m_activityIndicator->stopAnimating();

    if (videoURL)
        playVideo(*videoURL);
}

void ElementDetailViewController::playVideo(const QString &address)
{
    // A tweet's video is a web address; any other scheme could reach local files or other apps.
    if (!isWebAddress(QUrl(address))) {
        refuseAddress(QUrl(address), QStringLiteral("Play video"));
        return;
    }
    // The list runs from the lowest view up, so the video goes 8 points below the lowest visible
    // text view, or 8 points from the top when none is visible.
    qreal y = kSpacing;
    for (uik::UIView *above : std::initializer_list<uik::UIView *> {
             m_attachmentCaptionTextView, m_attachmentDescriptionTextView, m_attachmentTitleLabel,
             m_messageTextView, m_descriptionLabel}) {
        if (!above->isHidden()) {
            y = above->frame().bottom() + kSpacing;
            break;
        }
    }
    // The picture is cleared so the video takes its place.
    m_imageView->setImage(std::nullopt);

    // A video view from an earlier call is deleted before a new player is made.
    if (m_playerLayer)
        delete m_playerLayer.data();
    m_player = platform::MediaPlayer::make();
    m_player->replaceCurrentItem(QUrl(address));
    // Starts from the beginning with sound on, and pauses when the item ends.
    m_player->seekToTime(0);
    m_player->setMuted(false);
    m_player->setActionAtItemEnd(platform::MediaPlayer::ActionAtItemEnd::pause);
    // On the screen's own view, so the video stays in place while the texts scroll.
    m_playerLayer = m_player->videoView(view());
    // A square as wide as the picture area, converted to pixels for the native video view.
    const qreal side = m_imageViewWidth->constant;
    m_playerLayer->setGeometry(uik::UIView::toPixels(QRectF(m_imageView->frame().x(), y, side, side)));
    m_playerLayer->show();
    // Raised above the scroll view so the texts do not cover it.
    m_playerLayer->raise();
    m_player->play();
}

void ElementDetailViewController::viewDidLayoutSubviews()
{
    BaseViewController::viewDidLayoutSubviews();
    // Laid out again on every layout pass, such as a rotation, because the frames depend on the
    // scroll view's width.
    layOutContent();
}

void ElementDetailViewController::layOutContent()
{
    // Does nothing until loadView has built the scroll view.
    if (!m_scrollView)
        return;
    const qreal width = m_scrollView->bounds().width();
    // Widths never go below zero on a very narrow view.
    const qreal textWidth = std::max<qreal>(0, width - 2 * kMargin);
    const qreal headerTextWidth = std::max<qreal>(0, width - kTextLeft - kMargin);

    m_nameLabel->setFrame(QRectF(kTextLeft, kMargin, headerTextWidth, 20));
    // The source label takes 60 % of the row so it can share the row with the right-aligned date.
    m_sourceLabel->setFrame(QRectF(kTextLeft, kMargin + 20, headerTextWidth * 0.6, 18));
    m_datetimeLabel->setFrame(QRectF(kTextLeft, kMargin + 20, headerTextWidth, 18));

    qreal top = stack(*m_descriptionLabel, kHeaderBottom, textWidth);
    // The message takes the story's place when there is no story.
    top = stack(*m_messageTextView, m_descriptionLabel->isHidden() ? m_descriptionLabel->frame().y() : top,
                textWidth);

    const qreal imageHeight = m_imageViewHeight->constant;
    const qreal imageWidth = m_imageViewWidth->constant;
    // Centered horizontally; a zero height takes no room below.
    m_imageView->setFrame(QRectF((width - imageWidth) / 2, top, imageWidth, imageHeight));
    if (imageHeight > 0)
        top += imageHeight + kSpacing;

    top = stack(*m_attachmentTitleLabel, top, textWidth);
    top = stack(*m_attachmentDescriptionTextView, top, textWidth);
    stack(*m_attachmentCaptionTextView, top, textWidth);

    const qreal scrollHeight = m_scrollView->bounds().height();
    // The content height is the bottom of the caption, the last stacked view, whether it is shown
    // or not. A bottom of 900 in a 600-high scroll view makes the constant 300 and the content 900
    // high.
    m_contentViewHeight->constant = m_attachmentCaptionTextView->frame().bottom() - scrollHeight;
    m_scrollView->setContentSize(
        QSizeF(width, std::max<qreal>(0, scrollHeight + m_contentViewHeight->constant)));

    const QSizeF indicator = m_activityIndicator->intrinsicContentSize();
    // Centered in the scroll view's visible area.
    m_activityIndicator->setFrame(
        QRectF(QPointF((width - indicator.width()) / 2, (scrollHeight - indicator.height()) / 2), indicator));
}

void ElementDetailViewController::openLink()
{
    // Without a link the button does nothing, and a non-web address is logged instead of opened.
    if (!m_url)
        return;
    const QUrl link(*m_url);
    if (isWebAddress(link))
        uik::UIApplication::shared().openURL(link);
    else
        refuseAddress(link, QStringLiteral("Open link"));
}

void ElementDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The tab bar decides its own visibility for this screen.
    if (auto tabBar = std::dynamic_pointer_cast<TabBarController>(tabBarController()))
        tabBar->manageTabBarVisibility(this);
}

void ElementDetailViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Hides the toolbar this screen may have shown, without animation, so the next screen does not
    // keep it.
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(true, false);
}

int ElementDetailViewController::supportedInterfaceOrientations() const
{
    // Tablets turn to every orientation; other devices stay in portrait.
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad)
        return portrait | landscapeLeft | landscapeRight | portraitUpsideDown;
    return portrait;
}

} // namespace velmorant
