/*
 * Runs the collage screen. It reads the templates, shows them as thumbnails in a horizontal strip,
 * and lays out the chosen one as CollageElementView tiles in a view fitted to the space above the
 * strip, the switch row and the publish button. Photos reach the tiles in one of two ways: with
 * the switch on, the inputs fill them in order; otherwise the user picks them one by one in the
 * photo browser. m_collagePhotos keeps each slot's choice across rebuilds. Share and publish wait
 * in whenPhotosLoaded until no tile is still downloading, then render the tiles with
 * collage_renderer.
 */
#include "collage_view_controller.h"

#include "collage_geometry.h"
#include "collage_renderer.h"
#include "core/config/app_config.h"
#include "core/images/image_helper.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_switch.h"
#include "sharing/publish_modal/publish_photo_modal_view_controller.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/model/attachment.h"
#include "social/model/database_helper.h"
#include "ui_kit/closures/view_utilities.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/share/share_activity_sheet.h"
#include "ui_kit/share/share_activity_type.h"
#include "ui_kit/style/app_ui.h"

#include <algorithm>

namespace velmorant {

namespace uik = platform::uik;

namespace {
const QString kEventName = QStringLiteral("collage");
const QString kCellIdentifier = QStringLiteral("CollageCollectionViewCell");
// The screen's side margin, the gap between rows, and the heights of the strip, the switch row and
// the button; viewDidLayoutSubviews stacks them from the bottom up.
constexpr qreal kCollageSide = 10;
constexpr qreal kCollageGap = 8;
constexpr qreal kCollageStripHeight = 72;
constexpr qreal kRowHeight = 36;
constexpr qreal kCollageButtonHeight = 44;
} // namespace

// Reads the item's picture attachment inside a database read block and gives its URL, or none when
// the item has no picture.
std::optional<QString> CollageViewController::storedPhotoAddress(const ContentItem &item)
{
    std::optional<QString> url;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        if (const std::optional<Attachment> photo = item.picture(context))
            url = photo->url;
    });
    return url;
}

/// The template strip's data source and delegate.
class CollageViewController::Strip final : public uik::UICollectionViewDataSource,
                                           public uik::UICollectionViewDelegate
{
public:
    explicit Strip(CollageViewController &screen)
        : m_screen(screen)
    {
    }

    // One thumbnail per template, in file order, so the row is the template's index in m_collages.
    qint64 numberOfItems(uik::UICollectionView &, qint64) override { return m_screen.m_collages.size(); }

    uik::UICollectionViewCell *cellForItem(uik::UICollectionView &view, const uik::IndexPath &indexPath) override
    {
        uik::UICollectionViewCell *cell = view.dequeueReusableCell(kCellIdentifier);
        Collage &collage = m_screen.m_collages[indexPath.row];
        // Rendered afresh each time a cell is dequeued; drawing it settles the template's margins.
        const QImage thumbnail = collage_renderer::templateThumbnail(collage, view.layout().itemSize);
        cell->setBackgroundView(new uik::UIImageView(uik::UIImage(thumbnail)));
        return cell;
    }

    // Choosing a thumbnail rebuilds the tiles, refilling them from the inputs when the switch is
    // on.
    void didSelectItem(uik::UICollectionView &, const uik::IndexPath &indexPath) override
    {
        m_screen.showCollage(indexPath.row);
    }

private:
    CollageViewController &m_screen;
};

/// The photo browser's delegate while a photo is picked for a tile.
class CollageViewController::BrowserDelegate final : public PhotoBrowserDelegate
{
public:
    explicit BrowserDelegate(CollageViewController &screen)
        : m_screen(screen)
    {
    }

    // The browser lists the input photos in m_photos order, so its index also indexes m_photos in
    // photoPicked.
    qint64 numberOfPhotosInPhotoBrowser(PhotoBrowserViewController &) override
    {
        return m_screen.m_browserPhotos.size();
    }
    PhotoBrowserPhoto photoAtIndex(PhotoBrowserViewController &, qint64 index) override
    {
        return m_screen.m_browserPhotos.at(index);
    }
    std::optional<PhotoBrowserPhoto> thumbPhotoAtIndex(PhotoBrowserViewController &, qint64 index) override
    {
        // The full-size URLs also serve as the thumbnails.
        return m_screen.m_browserPhotos.at(index);
    }
    // Any change of selection counts as a pick, whatever the selected flag says.
    void photoAtIndexSelectedChanged(PhotoBrowserViewController &, qint64 index, bool) override
    {
        m_screen.photoPicked(index);
    }

private:
    CollageViewController &m_screen;
};

// Both the tile loader and the browser's list get their URLs through m_photoAddress.
CollageViewController::CollageViewController()
    : m_templatesPath(collage_templates::bundlePath())
    , m_photoAddress(storedPhotoAddress)
    , m_strip(std::make_shared<Strip>(*this))
    , m_browserDelegate(std::make_shared<BrowserDelegate>(*this))
{
    m_photoLoader = [this](const ContentItem &item, CollageElementView::PictureCompletion completion) {
        // The photo as it is: a tile zooms it up to three times its own size, so a smaller copy would
        // lower that limit and blur what the user enlarges.
        ImageHelper::sharedInstance().downloadWithURL(m_photoAddress(item).value_or(QString()),
                                                      std::move(completion));
    };
}

CollageViewController::~CollageViewController() = default;

// Builds the views back to front. Their frames stay empty until viewDidLayoutSubviews, and the
// collage view itself is made in viewDidLoad, inside the container.
void CollageViewController::loadView()
{
    auto *root = new uik::UIView(uik::UIScreen::bounds());
    setView(root);

    m_collageContainerView = new uik::UIView();
    root->addSubview(m_collageContainerView);

    uik::UICollectionViewFlowLayout layout;
    layout.scrollDirection = uik::UICollectionViewFlowLayout::ScrollDirection::horizontal;
    layout.itemSize = QSizeF(kCollageStripHeight, kCollageStripHeight);
    layout.minimumLineSpacing = 4;
    m_collagesCollectionViews = new uik::UICollectionView(QRectF(), layout);
    m_collagesCollectionViews->setBackgroundColor(Qt::transparent);
    m_collagesCollectionViews->registerCell(kCellIdentifier, [](const QString &identifier) {
        return new uik::UICollectionViewCell(identifier);
    });
    root->addSubview(m_collagesCollectionViews);

    m_automaticCollageSwitch = new uik::UISwitch();
    root->addSubview(m_automaticCollageSwitch);
    m_automaticCollageSwitchButton = new uik::UIButton(uik::UIButton::ButtonType::system);
    m_automaticCollageSwitchButton->setTitleColor(AppUI::color(AppUI::PaletteColor::primary));
    root->addSubview(m_automaticCollageSwitchButton);

    m_publishButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_publishButton->setBackgroundColor(AppUI::color(AppUI::PaletteColor::primary));
    m_publishButton->setTitleColor(Qt::white);
    m_publishButton->layer().cornerRadius = 6;
    root->addSubview(m_publishButton);

    m_resetButton = uik::UIBarButtonItem::withSystemItem(uik::UIBarButtonItem::SystemItem::refresh);
    m_actionButton = uik::UIBarButtonItem::withSystemItem(uik::UIBarButtonItem::SystemItem::action);
    navigationItem().setRightBarButtonItems({m_actionButton, m_resetButton});
}

// The inputs must be set before the view loads: m_platform names the publish button and m_photos
// fills the browser list, both read only here.
void CollageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_collages = collage_templates::read(m_templatesPath);

    view()->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("BgPattern")));
    m_automaticCollageSwitch->setTintColor(m_automaticCollageSwitch->onTintColor());
    m_automaticCollageSwitchButton->setTitle(
        Utils::getLocalizedString(QStringLiteral("COLLAGE_AUTOMATIC_BUTTON")));
    // The key is built from the platform's display name in upper case after the
    // COLLAGE_PUBLISH_BUTTON_ prefix.
    m_publishButton->setTitle(Utils::getLocalizedString(QStringLiteral("COLLAGE_PUBLISH_BUTTON_")
                                                        + platformDisplayName(m_platform).toUpper()));

    m_collageView = new uik::UIView();
    m_collageView->setBackgroundColor(Qt::white);
    m_collageContainerView->addSubview(m_collageView);

    // Computed before resetCollagePhotos, which sizes the slot list from it, so a slot index from
    // any template is in range.
    m_collageMaxElementCount = collage_templates::maxElementCount(m_collages);
    resetCollagePhotos();

    m_browserPhotos.clear();
    for (const ContentItem &item : m_photos)
        m_browserPhotos.append(PhotoBrowserPhoto::withURL(QUrl(m_photoAddress(item).value_or(QString()))));
    // Makes the first viewDidAppear turn automatic filling on, once.
    m_setAutomaticCollageToOn = true;

    const std::weak_ptr<uik::UIViewController> weak = weak_from_this();
    // Wraps a member step in an action that first locks the weak pointer, so a control that
    // outlives the screen calls nothing.
    auto whenAlive = [weak](void (CollageViewController::*step)()) {
        return [weak, step](auto &) {
            if (auto self = std::static_pointer_cast<CollageViewController>(weak.lock()))
                ((*self).*step)();
        };
    };
    m_automaticCollageSwitch->addAction(uik::UIControl::valueChanged,
                                        whenAlive(&CollageViewController::enableDisableAutomaticCollage));
    m_automaticCollageSwitchButton->addAction(uik::UIControl::touchUpInside,
                                              whenAlive(&CollageViewController::automaticCollageSwitchButtonPressed));
    m_publishButton->addAction(uik::UIControl::touchUpInside, whenAlive(&CollageViewController::publish));
    m_resetButton->setAction(whenAlive(&CollageViewController::reset));
    m_actionButton->setAction(whenAlive(&CollageViewController::action));

    m_collagesCollectionViews->setDataSource(m_strip);
    m_collagesCollectionViews->setDelegate(m_strip);
    m_collagesCollectionViews->reloadData();

    // Without a template there is nothing to fill, share or publish.
    const bool hasTemplates = !m_collages.isEmpty();
    m_collagesCollectionViews->setUserInteractionEnabled(hasTemplates);
    m_publishButton->setEnabled(hasTemplates);
    m_actionButton->setEnabled(hasTemplates);
}

void CollageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(true, animated);
    if (auto tabs = TabBarController::current())
        tabs->manageTabBarVisibility(this);
}

void CollageViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Only on the first appearance, and only while the switch is still off: pressing the button
    // flips it on and fills the template from the inputs.
    if (m_setAutomaticCollageToOn && !m_automaticCollageSwitch->isOn()) {
        m_setAutomaticCollageToOn = false;
        automaticCollageSwitchButtonPressed();
    }
}

// Example for a view 600 points high: the button sits at 546, the switch row at 502, the strip at
// 422, and the container is 404 high from 10. The container's height is never negative.
void CollageViewController::viewDidLayoutSubviews()
{
    BaseViewController::viewDidLayoutSubviews();
    const QRectF bounds = view()->bounds();
    const qreal width = bounds.width() - 2 * kCollageSide;
    qreal bottom = bounds.height() - kCollageSide;
    m_publishButton->setFrame(
        QRectF(kCollageSide, bottom - kCollageButtonHeight, width, kCollageButtonHeight));
    bottom -= kCollageButtonHeight + kCollageGap;
    const qreal switchWidth = 51;
    // The 31-point switch is centred vertically in the 36-point row.
    m_automaticCollageSwitch->setFrame(
        QRectF(kCollageSide, bottom - 31 - (kRowHeight - 31) / 2, switchWidth, 31));
    m_automaticCollageSwitchButton->setFrame(QRectF(kCollageSide + switchWidth + kCollageGap,
                                                    bottom - kRowHeight, width - switchWidth - kCollageGap,
                                                    kRowHeight));
    bottom -= kRowHeight + kCollageGap;
    m_collagesCollectionViews->setFrame(
        QRectF(0, bottom - kCollageStripHeight, bounds.width(), kCollageStripHeight));
    bottom -= kCollageStripHeight + kCollageGap;
    m_collageContainerView->setFrame(
        QRectF(kCollageSide, kCollageSide, width, std::max<qreal>(bottom - kCollageSide, 0)));

    // The first layout that has templates shows the first one; later layouts refit only when the
    // container's size has changed.
    if (!m_currentCollage && !m_collages.isEmpty()) {
        showCollage(0);
    } else if (m_currentCollage && *m_currentCollage >= 0 && *m_currentCollage < m_collages.size()
               && m_collageContainerView->bounds().size() != m_fittedContainerSize) {
        // The window changed its size (a tablet turned, a desktop window resized): the collage follows
        // it, its tiles keeping their photos as they are.
        fitCollageView(m_collages[*m_currentCollage]);
    }
}

// The collage view takes the largest frame at the template's ratio and is centred in the
// container. Each tile then has its frame refreshed, and the tiles keep their photos. The size
// recorded here lets layout skip a refit at the same size.
void CollageViewController::fitCollageView(const Collage &collage)
{
    const QSizeF container = m_collageContainerView->bounds().size();
    m_fittedContainerSize = container;
    const QRectF fitted = collage_geometry::fitInContainer(container, collage.ratio);
    m_collageView->setFrame(QRectF(QPointF(0, 0), fitted.size()));
    m_collageView->setCenter(QPointF(container.width() / 2, container.height() / 2));
    m_collageView->layer().cornerRadius = collage.cornerRadius;
    for (uik::UIView *tile : m_collageView->subviews())
        refreshFrame(*tile);
}

void CollageViewController::resetCollagePhotos()
{
    // One empty slot per tile of the largest template, in tile order.
    m_collagePhotos = QList<std::optional<ContentItem>>(m_collageMaxElementCount, std::nullopt);
}

// An index makes that template current; none rebuilds the current one. The tiles are always made
// anew, so their photos load again from m_collagePhotos.
void CollageViewController::showCollage(std::optional<qsizetype> templateIndex)
{
    if (templateIndex)
        m_currentCollage = templateIndex;
    if (!m_currentCollage || *m_currentCollage < 0 || *m_currentCollage >= m_collages.size())
        return;
    Collage &collage = m_collages[*m_currentCollage];
    // Refills from the inputs up to the number of tiles: 3 photos in a 4-tile template fill slots
    // 0 to 2 and leave slot 3 empty.
    if (m_automaticCollageSwitch->isOn()) {
        resetCollagePhotos();
        const qsizetype filled = std::min(collage.elements.size(), m_photos.size());
        for (qsizetype i = 0; i < filled; ++i)
            m_collagePhotos[i] = m_photos.at(i);
    }
    // Removed tiles no longer count in isLoadingPhotos, which looks only at the collage view's
    // current subviews.
    for (uik::UIView *tile : m_collageView->subviews())
        tile->removeFromSuperview();

    // Fitted before the tiles are added, so the collage view already has its final size when each
    // tile is placed.
    fitCollageView(collage);

    const CollageElementView::PhotoLoader loader = tileLoader();
    for (qsizetype i = 0; i < collage.elements.size(); ++i) {
        const QRectF frame = collage_geometry::tileFrame(collage, collage.elements[i]);
        auto *tile = new CollageElementView(qint32(i), loader);
        // The tap action holds the tile through a QPointer and the screen weakly, so a tap after
        // either is gone is ignored.
        QPointer<CollageElementView> guard(tile);
        const std::weak_ptr<uik::UIViewController> weak = weak_from_this();
        tile->addAction(uik::UIControl::touchUpInside, [weak, guard](uik::UIControl &) {
            auto self = std::static_pointer_cast<CollageViewController>(weak.lock());
            if (self && guard)
                self->onCollageElementTap(*guard);
        });
        // Every finished download checks again whether a waiting share or publish step can run.
        tile->setPhotoSettledHandler([weak] {
            if (auto self = std::static_pointer_cast<CollageViewController>(weak.lock()))
                self->runStepIfPhotosLoaded();
        });
        m_collageView->addSubview(tile);
        setRelativeFrame(*tile, frame);
        // An empty slot leaves the tile showing its "+".
        if (i < m_collagePhotos.size() && m_collagePhotos.at(i))
            tile->setPhoto(*m_collagePhotos.at(i));
    }
    // The tiles a waiting step watched may be gone with their downloads.
    runStepIfPhotosLoaded();
}

bool CollageViewController::isLoadingPhotos() const
{
    const QList<CollageElementView *> tiles = elementViews();
    return std::any_of(tiles.begin(), tiles.end(),
                       [](const CollageElementView *tile) { return tile->isLoadingPhoto(); });
}

// Only one step waits at a time, and a later call replaces an earlier one; when nothing is
// loading, the step runs at once.
void CollageViewController::whenPhotosLoaded(std::function<void()> step)
{
    m_stepAfterPhotos = std::move(step);
    runStepIfPhotosLoaded();
}

void CollageViewController::runStepIfPhotosLoaded()
{
    if (!m_stepAfterPhotos || isLoadingPhotos())
        return;
    // The step is taken out before it runs, so it runs once even if running it leads back here.
    std::exchange(m_stepAfterPhotos, nullptr)();
}

CollageElementView::PhotoLoader CollageViewController::tileLoader() const
{
    return m_photoLoader;
}

// Empty before the collage view exists; only CollageElementView subviews are counted.
QList<CollageElementView *> CollageViewController::elementViews() const
{
    QList<CollageElementView *> tiles;
    if (!m_collageView)
        return tiles;
    for (uik::UIView *view : m_collageView->subviews()) {
        if (auto *tile = qobject_cast<CollageElementView *>(view))
            tiles.append(tile);
    }
    return tiles;
}

void CollageViewController::enableDisableAutomaticCollage()
{
    // Either way the slots are cleared; showCollage then refills them when the switch is on and
    // leaves the tiles empty when it is off.
    resetCollagePhotos();
    showCollage(std::nullopt);
}

void CollageViewController::automaticCollageSwitchButtonPressed()
{
    // Flips the switch with animation, then refills or clears the tiles as the switch's own action
    // does.
    m_automaticCollageSwitch->setOn(!m_automaticCollageSwitch->isOn(), true);
    enableDisableAutomaticCollage();
}

void CollageViewController::reset()
{
    resetCollagePhotos();
    // Automatic filling is turned off before the rebuild, so the template comes back with empty
    // tiles.
    m_automaticCollageSwitch->setOn(false, false);
    showCollage(std::nullopt);
}

void CollageViewController::onCollageElementTap(CollageElementView &tile)
{
    // Remembered so that photoPicked knows which tile receives the browser's choice.
    m_currentElementView = &tile;
    auto browser = std::make_shared<PhotoBrowserViewController>(m_browserDelegate);
    browser->setTitle(Utils::getLocalizedString(QStringLiteral("COLLAGE_PHOTO_PICKER_TITLE")));
    browser->enableGrid = true;
    browser->displayActionButton = false;
    browser->displaySelectionButtons = true;
    browser->startOnGrid = true;
    if (auto navigation = navigationController())
        navigation->pushViewController(browser, true);
}

void CollageViewController::photoPicked(qint64 index)
{
    // The browser is popped first, whatever the index.
    if (auto navigation = navigationController())
        navigation->popViewController(true);
    // A manual pick turns automatic filling off without refilling the other tiles.
    m_automaticCollageSwitch->setOn(false, false);
    if (!m_currentElementView || index < 0 || index >= m_photos.size())
        return;
    // The tile's index is its slot, so the choice survives a rebuild of this template or a switch
    // to one with at least as many tiles.
    const qint32 slot = m_currentElementView->index();
    if (slot >= 0 && slot < m_collagePhotos.size())
        m_collagePhotos[slot] = m_photos.at(index);
    m_currentElementView->setPhoto(m_photos.at(index));
}

platform::Image CollageViewController::getCollage()
{
    // Tiles are read in subview order, which is their order in the template.
    QList<CollageTilePicture> tiles;
    for (const CollageElementView *tile : elementViews())
        tiles.append(tile->tilePicture());
    // The current template's radius, or no rounding when no template has been shown.
    const qreal radius = m_currentCollage ? m_collages.at(*m_currentCollage).cornerRadius : 0;
    const qreal scale = uik::UIScreen::scale();
    // Rendered at the screen's scale and wrapped with that scale, so the image keeps the collage
    // view's size in points.
    return platform::Image(collage_renderer::render(m_collageView->bounds().size(), scale, tiles, radius), scale);
}

QString CollageViewController::getMessage() const
{
    // The remote config link takes the place of "%@" in the source line; without a link, the
    // placeholder is replaced by an empty string.
    const std::optional<platform::RemoteConfigValue> link
        = AppConfig::sharedInstance().getObjectForKey(QStringLiteral("publishMediaUrlPhoto"));
    const QString source = Utils::getLocalizedString(QStringLiteral("PublishMedia.Message.Source"))
                               .replace(QStringLiteral("%@"), link ? link->stringValue() : QString());
    // The message is the localized text, a space, then the source line.
    return QStringLiteral("%1 %2").arg(
        Utils::getLocalizedString(QStringLiteral("COLLAGE_PUBLISH_MESSAGE_TWITTER")), source);
}

// The tap is logged at once; the share sheet opens only when every tile has finished downloading.
void CollageViewController::action()
{
    StatisticsHelper::logActionEvent(kEventName + QStringLiteral("ActionButton"));
    whenPhotosLoaded([weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<CollageViewController>(weak.lock()))
            self->share();
    });
}

void CollageViewController::share()
{
    ShareSheetRequest request;
    request.text = getMessage();
    request.image = getCollage();
    // For the Facebook feature, the Facebook posting activity is left out of the sheet.
    if (m_platform == Platform::facebook)
        request.excludedActivityTypes = {ShareActivityType::postToFacebook};
    // On the tablet the sheet is a popover pointing at the share button that was tapped, on the bar above
    // the screen.
    QRectF anchor = view()->bounds();
    // Falls back to the whole view when the bar button is not on screen.
    if (uik::UIView *button = uik::UIBarItemView::showing(*m_actionButton))
        anchor = button->convertRect(button->bounds(), view());
    ShareActivitySheet::shared()->share(
        shared_from_this(), anchor, request,
        [](std::optional<QString> activityType, bool completed, platform::OptionalError error) {
            // Errors and completed activities are logged separately; a cancel without an error
            // logs neither.
            if (error) {
                StatisticsHelperSwift::logError(error, kEventName,
                                                QStringLiteral("Activity ") + activityType.value_or(QString()),
                                                true);
            }
            if (activityType && completed) {
                StatisticsHelper::logActionEvent(kEventName + QStringLiteral("ActionCompleted"),
                                                 {{QStringLiteral("Type"), *activityType}});
            }
        });
}

// Like action, it logs the tap at once and renders only after every download has ended.
void CollageViewController::publish()
{
    StatisticsHelper::logActionEvent(kEventName + QStringLiteral("PostTo") + platformDisplayName(m_platform)
                                     + QStringLiteral("Button"));
    whenPhotosLoaded([weak = weak_from_this()] {
        if (auto self = std::static_pointer_cast<CollageViewController>(weak.lock()))
            self->presentPublication();
    });
}

void CollageViewController::presentPublication()
{
    const platform::Image picture = getCollage();
    auto modal = PublishPhotoModalViewController::instantiate();
    // When the modal cannot be made, nothing further happens, although the collage has already
    // been rendered.
    if (!modal)
        return;
    modal->platform = m_platform;
    modal->targetProfile = m_targetProfile;
    modal->titleText = Utils::getLocalizedString(
        m_platform == Platform::twitter ? QStringLiteral("COLLAGE_PREVIEW_PUBLISH_BUTTON_TWITTER")
                                        : QStringLiteral("COLLAGE_PREVIEW_PUBLISH_BUTTON"));
    modal->eventName = kEventName;
    modal->setPhoto(picture);
    // For Twitter the modal is presented with the message and only the Twitter activity; for any
    // other platform it publishes straight away without being shown.
    if (m_platform == Platform::twitter) {
        modal->message = getMessage();
        modal->allowedActivityTypes = QStringList {ShareActivityType::postToTwitter};
        modal->presentViewControllerAnimated(true);
    } else {
        modal->publish();
    }
}

} // namespace velmorant
