/*
 * Shows a delegate's photos either one at a time on a page view or as a grid of square thumbnails,
 * switched by the grid bar button and by tapping a tile. readPhotos takes the count and the
 * starting selection from the delegate and clamps the current index. showPage then draws the
 * caption, bar and selection button, and loadPagePhoto fetches the picture once per (index,
 * photo-area size). Grid serves the collection view apart from the screen, and RootView passes
 * each layout pass to laidOut, which sizes the page, the tiles and the selection button. Selection
 * lives in m_selected and is styled onto the page's and the returned cell's buttons before the
 * delegate hears of the change.
 */
#include "photo_browser_view_controller.h"

#include "core/utils/localized_string.h"
#include "photo_grid_cell.h"
#include "photo_page_view.h"
#include "platform/images/image_manager.h"
#include "platform/qtuikit/ui_image.h"
#include "platform/qtuikit/ui_screen.h"
#include "ui_kit/share/share_activity_sheet.h"

#include <QtMath>

namespace velmorant {

namespace uik = platform::uik;

namespace {
// The spacing sets the gaps between tiles, between rows and around the section; the number of
// columns depends on the device idiom.
constexpr qreal kGridSpacing = 2;
constexpr int kGridColumnsPhone = 4;
constexpr int kGridColumnsPad = 6;
// Side and inset of the page's selection button, which sits in the page's top-right corner.
constexpr qreal kSelectionSize = 34;
constexpr qreal kSelectionMargin = 12;

// Text for the key from the Velmorant strings, with the given English fallback.
QString localized(const QString &key, const QString &fallback)
{
    return getLocalizedString(key, QStringLiteral("Velmorant"), {}, fallback);
}
} // namespace

/// The grid's data source and delegate, apart from the screen so that the collection can hold it weakly.
class PhotoBrowserViewController::Grid final : public uik::UICollectionViewDataSource,
                                               public uik::UICollectionViewDelegate,
                                               public std::enable_shared_from_this<Grid>
{
public:
    // The browser owns this grid through m_grid, so the reference lasts as long as the grid does;
    // cells reach the grid only through a weak pointer.
    explicit Grid(PhotoBrowserViewController &browser)
        : m_browser(browser)
    {
    }
    // No tiles while the grid is hidden: they would load thumbnails nobody sees.
    qint64 numberOfItems(uik::UICollectionView &, qint64) override
    {
        return m_browser.m_showingGrid ? m_browser.m_count : 0;
    }
    uik::UICollectionViewCell *cellForItem(uik::UICollectionView &view,
                                           const uik::IndexPath &indexPath) override
    {
        // loadView registers this identifier with a factory that makes PhotoGridCell, which is
        // what makes the cast hold.
        auto *cell = static_cast<PhotoGridCell *>(view.dequeueReusableCell(PhotoGridCell::reuseIdentifier));
        const qint64 index = indexPath.row;
        // A thumbnail from the delegate is used first; without one, the full photo is shown at the
        // tile size.
        std::optional<PhotoBrowserPhoto> thumbnail;
        if (auto delegate = m_browser.m_delegate.lock())
            thumbnail = delegate->thumbPhotoAtIndex(m_browser, index);
        // Left empty when selection buttons are off, so the cell shows none.
        std::optional<bool> selected;
        if (m_browser.displaySelectionButtons)
            selected = m_browser.isPhotoSelected(index);
        // A tap on a tile's selection button toggles that index through setPhotoSelected, which
        // restyles both buttons and tells the delegate.
        cell->show(index, thumbnail ? *thumbnail : m_browser.photo(index), view.layout().itemSize, selected,
                   [weak = weak_from_this()](qint64 tapped) {
                       // A cell may outlive the browser until Qt deletes it.
                       if (auto grid = weak.lock())
                           grid->m_browser.setPhotoSelected(tapped, !grid->m_browser.isPhotoSelected(tapped));
                   });
        return cell;
    }
    void didSelectItem(uik::UICollectionView &, const uik::IndexPath &indexPath) override
    {
        // The row comes from a grid of m_count tiles, so it is already in range and needs no
        // clamp; hideGrid then shows that photo's page.
        m_browser.m_current = indexPath.row;
        m_browser.hideGrid();
    }

private:
    PhotoBrowserViewController &m_browser;
};

/// The screen's view: the page and the grid over each other, filling it.
class PhotoBrowserViewController::RootView final : public uik::UIView
{
public:
    RootView(const QRectF &frame, std::weak_ptr<PhotoBrowserViewController> browser)
        : UIView(frame)
        , m_browser(std::move(browser))
    {
    }
    // Every layout pass of the root resizes the page, the grid and the button; once the browser is
    // gone it does nothing.
    void layoutSubviews() override
    {
        if (auto browser = m_browser.lock())
            browser->laidOut();
    }

private:
    std::weak_ptr<PhotoBrowserViewController> m_browser;
};

// The delegate is held weakly and checked before each call; once it is gone the browser counts no
// photos.
PhotoBrowserViewController::PhotoBrowserViewController(std::weak_ptr<PhotoBrowserDelegate> delegate)
    : m_delegate(std::move(delegate))
    , m_grid(std::make_shared<Grid>(*this))
{
}

PhotoBrowserViewController::~PhotoBrowserViewController()
{
    // The page may outlive the screen until Qt deletes it.
    if (m_pagePicture)
        m_pagePicture->reset();
}

// Each accessor loads the view first, so the pointers it returns are set.
PhotoPageView *PhotoBrowserViewController::pageView()
{
    loadViewIfNeeded();
    return m_pageView;
}

uik::UICollectionView *PhotoBrowserViewController::gridView()
{
    loadViewIfNeeded();
    return m_gridView;
}

uik::UIButton *PhotoBrowserViewController::selectionButton()
{
    loadViewIfNeeded();
    return m_selectionButton;
}

void PhotoBrowserViewController::loadView()
{
    // Every handler below captures this weak pointer, so a swipe or tap that comes after the
    // screen has gone does nothing.
    std::weak_ptr<PhotoBrowserViewController> weak
        = std::static_pointer_cast<PhotoBrowserViewController>(shared_from_this());
    // The root starts at the screen's bounds; laidOut fits the children to whatever bounds it ends
    // up with.
    auto *root = new RootView(uik::UIScreen::bounds(), weak);
    root->setBackgroundColor(Qt::black);

    m_pageView = new PhotoPageView();
    // The one picture request of the page; each page load and each reset goes through it.
    m_pagePicture = new PictureRequest(m_pageView);
    // A swipe moves by its step through setCurrentPhotoIndex, which clamps at both ends.
    m_pageView->setSwipeHandler([weak](int step) {
        if (auto browser = weak.lock())
            browser->setCurrentPhotoIndex(browser->m_current + step);
    });
    root->addSubview(m_pageView);
    m_selectionButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    // Starts unselected; showPage restyles it for the current photo.
    styleSelectionButton(*m_selectionButton, false);
    m_selectionButton->addAction(
        uik::UIControl::primaryActionTriggered,
        [weak](uik::UIControl &) {
            if (auto browser = weak.lock())
                browser->setPhotoSelected(browser->m_current, !browser->isPhotoSelected(browser->m_current));
        },
        m_selectionButton);
    // A child of the page view, so it hides along with the page when the grid is shown.
    m_pageView->addSubview(m_selectionButton);

    m_gridView = new uik::UICollectionView();
    m_gridView->setBackgroundColor(Qt::black);
    m_gridView->registerCell(PhotoGridCell::reuseIdentifier,
                             [](const QString &) { return new PhotoGridCell(); });
    // The collection view is served by the shared Grid object, not by the screen itself.
    m_gridView->setDataSource(m_grid);
    m_gridView->setDelegate(m_grid);
    m_gridView->setHidden(true);
    // The thumbnails' selection buttons take their own taps; a tap elsewhere on a cell passes on to the
    // grid, which opens the photo.
    m_gridView->contentView()->setUserInteractionEnabled(true);
    root->addSubview(m_gridView);

    // Both bar items are made here, but only updateBar puts them on the bar.
    m_actionButton = uik::UIBarButtonItem::withSystemItem(uik::UIBarButtonItem::SystemItem::action,
                                                          [weak](uik::UIBarButtonItem &) {
                                                              if (auto browser = weak.lock())
                                                                  browser->actionButtonPressed();
                                                          });
    m_gridButton = uik::UIBarButtonItem::withTitle(
        localized(QStringLiteral("PhotoBrowser.Grid"), QStringLiteral("Grid")),
        uik::UIBarButtonItem::Style::plain, [weak](uik::UIBarButtonItem &) {
            if (auto browser = weak.lock())
                browser->showGrid();
        });
    setView(root);

    // Photos are first read here, so an index set through setCurrentPhotoIndex before the view
    // loaded is clamped only now.
    readPhotos();
    // The grid opens first only when it is both enabled and asked for; in every other case the
    // page is shown.
    if (enableGrid && startOnGrid)
        showGrid();
    else
        showPage();
}

PhotoBrowserPhoto PhotoBrowserViewController::photo(qint64 index) const
{
    if (auto delegate = m_delegate.lock())
        return delegate->photoAtIndex(const_cast<PhotoBrowserViewController &>(*this), index);
    return {};
}

void PhotoBrowserViewController::reloadData()
{
    // Count and selection are re-read even before the view loads; once it has loaded, the grid
    // reloads and the page is redrawn when it is on view.
    readPhotos();
    if (!isViewLoaded())
        return;
    m_gridView->reloadData();
    if (!m_showingGrid)
        showPage();
}

void PhotoBrowserViewController::readPhotos()
{
    auto delegate = m_delegate.lock();
    // A negative count from the delegate becomes zero.
    m_count = delegate ? qMax<qint64>(0, delegate->numberOfPhotosInPhotoBrowser(*this)) : 0;
    // Selection starts over from the delegate's answers, so the user's earlier choices are
    // dropped.
    m_selected.clear();
    for (qint64 index = 0; delegate && index < m_count; ++index) {
        if (delegate->isPhotoSelectedAtIndex(*this, index))
            m_selected.insert(index);
    }
    // Clamps into 0..count-1, for example count 5 with current 7 gives 4; with no photos the index
    // is 0.
    m_current = qBound<qint64>(0, m_current, qMax<qint64>(0, m_count - 1));
    // Forgets the loaded page, so the next loadPagePhoto fetches again even for the same index and
    // size.
    m_pageLoadedFor.reset();
}

void PhotoBrowserViewController::setCurrentPhotoIndex(qint64 index)
{
    // Before the view loads the photos are not counted yet: loading them clamps the index.
    if (!isViewLoaded()) {
        m_current = qMax<qint64>(0, index);
        return;
    }
    // For example, with a count of 3, index -1 gives 0 and index 5 gives 2.
    const qint64 clamped = qBound<qint64>(0, index, qMax<qint64>(0, m_count - 1));
    // The same index with its page already loaded needs nothing; after readPhotos or showGrid the
    // page is drawn again even for the same index.
    if (clamped == m_current && m_pageLoadedFor)
        return;
    m_current = clamped;
    // In grid mode only the index changes; hideGrid shows the page later.
    if (!m_showingGrid)
        showPage();
}

std::vector<platform::uik::UIKeyCommand> PhotoBrowserViewController::keyCommands()
{
    // Arrow keys page only while the page is shown.
    if (m_showingGrid)
        return {};
    std::weak_ptr<PhotoBrowserViewController> weak
        = std::static_pointer_cast<PhotoBrowserViewController>(shared_from_this());
    // Builds a handler that moves by the given step: Left is -1 and Right is +1, clamped by
    // setCurrentPhotoIndex.
    const auto page = [weak](qint64 by) {
        return [weak, by] {
            if (auto self = weak.lock())
                self->setCurrentPhotoIndex(self->currentIndex() + by);
        };
    };
    return {{Qt::Key_Left, page(-1)}, {Qt::Key_Right, page(1)}};
}

void PhotoBrowserViewController::showGrid()
{
    // A disabled grid never opens, whatever asks for it.
    if (!enableGrid)
        return;
    loadViewIfNeeded();
    m_showingGrid = true;
    m_gridView->setHidden(false);
    m_pageView->setHidden(true);
    // Drops the page's picture and forgets it, so going back to the page loads it again.
    m_pagePicture->reset();
    m_pageLoadedFor.reset();
    // numberOfItems answered 0 while the grid was hidden, so it must reload to make tiles.
    m_gridView->reloadData();
    updateBar();
}

void PhotoBrowserViewController::hideGrid()
{
    loadViewIfNeeded();
    m_showingGrid = false;
    m_gridView->setHidden(true);
    m_pageView->setHidden(false);
    showPage();
}

void PhotoBrowserViewController::setPhotoSelected(qint64 index, bool selected)
{
    // Out-of-range indexes and unchanged states are ignored, so the delegate hears only real
    // changes.
    if (index < 0 || index >= m_count || isPhotoSelected(index) == selected)
        return;
    if (selected)
        m_selected.insert(index);
    else
        m_selected.remove(index);
    if (isViewLoaded()) {
        if (index == m_current)
            styleSelectionButton(*m_selectionButton, selected);
        // Only a cell the grid returns is restyled; for any other, Grid's cellForItem reads the
        // state again when it makes the cell.
        if (auto *cell = dynamic_cast<PhotoGridCell *>(m_gridView->cellForItem(uik::IndexPath {0, index})))
            styleSelectionButton(*cell->selectionButton(), selected);
    }
    // Last, since the delegate may close the browser.
    if (auto delegate = m_delegate.lock())
        delegate->photoAtIndexSelectedChanged(*this, index, selected);
}

void PhotoBrowserViewController::showPage()
{
    // Hidden when selection buttons are off or when there are no photos.
    m_selectionButton->setHidden(!displaySelectionButtons || m_count == 0);
    styleSelectionButton(*m_selectionButton, isPhotoSelected(m_current));
    // With no photos an empty photo is used, which clears the caption.
    const PhotoBrowserPhoto shown = m_count > 0 ? photo(m_current) : PhotoBrowserPhoto {};
    m_pageView->setCaption(shown.caption);
    updateBar();
    loadPagePhoto();
    // The delegate hears of every showPage for a photo, even when it repeats the same index.
    if (m_count > 0) {
        if (auto delegate = m_delegate.lock())
            delegate->didDisplayPhotoAtIndex(*this, m_current);
    }
}

void PhotoBrowserViewController::loadPagePhoto()
{
    const QSizeF size = m_pageView->photoAreaSize();
    // Skips when there are no photos, when the page has no size yet (laidOut calls again once it
    // has), or when this index is already loaded at this size.
    if (m_count == 0 || size.isEmpty() || m_pageLoadedFor == std::make_pair(m_current, size))
        return;
    // Recorded before the load, so a failed load is not tried again until the index, the size or
    // the photos change.
    m_pageLoadedFor = std::make_pair(m_current, size);
    m_pageView->imageView()->setImage(std::nullopt);
    m_pageView->activityIndicator()->startAnimating();
    // Scaled to fit the photo area; on failure the spinner stops and the page stays empty.
    m_pagePicture->load(PhotoLoader::start(photo(m_current), size, PhotoLoader::Scaling::fit),
                        [this](std::optional<platform::Image> image, platform::OptionalError) {
                            m_pageView->activityIndicator()->stopAnimating();
                            if (image)
                                m_pageView->imageView()->setImage(uik::UIImage(*image));
                        });
}

void PhotoBrowserViewController::updateBar()
{
    uik::BarButtonItems items;
    // Grid mode and an empty browser show no bar buttons.
    if (!m_showingGrid && m_count > 0) {
        if (displayActionButton)
            items.push_back(m_actionButton);
        if (enableGrid)
            items.push_back(m_gridButton);
    }
    navigationItem().setRightBarButtonItems(items);
    // The position appears only for two or more photos, for example current 2 of 5 reads "3 of 5";
    // otherwise the title is the screen's own.
    if (!m_showingGrid && m_count > 1)
        navigationItem().setTitle(
            localized(QStringLiteral("PhotoBrowser.Position"), QStringLiteral("%1 of %2"))
                .arg(m_current + 1)
                .arg(m_count));
    else
        navigationItem().setTitle(title());
}

void PhotoBrowserViewController::laidOut()
{
    const QRectF area = view()->bounds();
    // Not yet sized: a grid laid out now would load its thumbnails at no size, then again.
    if (area.isEmpty())
        return;
    m_pageView->setFrame(area);
    m_gridView->setFrame(area);
    // Top-right of the page; for example, a width of 375 puts it at x = 375 - 34 - 12 = 329 and y
    // = 12.
    m_selectionButton->setFrame(QRectF(area.right() - kSelectionSize - kSelectionMargin, kSelectionMargin,
                                       kSelectionSize, kSelectionSize));
    const int columns = uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad
        ? kGridColumnsPad
        : kGridColumnsPhone;
    uik::UICollectionViewFlowLayout layout;
    // Square tiles fill the width after columns + 1 gaps; for example, width 375 with 4 columns
    // gives (375 - 10) / 4 = 91.25, floored to 91, and never less than 1.
    const qreal side = qFloor((area.width() - kGridSpacing * (columns + 1)) / columns);
    layout.itemSize = QSizeF(qMax<qreal>(1, side), qMax<qreal>(1, side));
    layout.minimumInteritemSpacing = kGridSpacing;
    layout.minimumLineSpacing = kGridSpacing;
    layout.sectionInset = uik::EdgeInsets {kGridSpacing, kGridSpacing, kGridSpacing, kGridSpacing};
    // The layout is replaced only when the tile size has changed.
    if (layout.itemSize != m_gridView->layout().itemSize)
        m_gridView->setLayout(layout);
    // The page may only now have a size, so the load that was skipped for want of one is tried
    // again.
    if (!m_showingGrid)
        loadPagePhoto();
}

void PhotoBrowserViewController::actionButtonPressed()
{
    if (m_count == 0)
        return;
    // A delegate answering true has dealt with the tap; false, or no delegate, shares the photo
    // here.
    if (auto delegate = m_delegate.lock();
        delegate && delegate->actionButtonPressedForPhotoAtIndex(*this, m_current))
        return;
    sharePhoto(m_current);
}

void PhotoBrowserViewController::sharePhoto(qint64 index)
{
    if (index < 0 || index >= m_count)
        return;
    // Only a weak pointer is held across the load, so a browser closed in the meantime shares
    // nothing.
    std::weak_ptr<UIViewController> weak = shared_from_this();
    loadFullPhoto(index, [weak, caption = photo(index).caption](std::optional<platform::Image> image) {
        auto browser = weak.lock();
        if (!browser)
            return;
        ShareSheetRequest request;
        // An empty caption is left out of the shared text.
        if (!caption.isEmpty())
            request.text = caption;
        request.image = std::move(image);
        // The sheet is anchored to the whole view's bounds, and its completion is ignored.
        ShareActivitySheet::shared()->share(browser, browser->view()->bounds(), request,
                                            [](auto, bool, auto) {});
    });
}

void PhotoBrowserViewController::loadFullPhoto(qint64 index,
                                               std::function<void(std::optional<platform::Image>)> completion)
{
    const PhotoBrowserPhoto shown = photo(index);
    // A picture at hand completes at once; otherwise it loads from the URL with failed loads
    // retried, and an error reaches the completion as no image.
    if (shown.image) {
        completion(shown.image);
        return;
    }
    platform::ImageManager::shared().loadImageWithURL(
        shown.url, platform::retryFailed,
        [completion = std::move(completion)](std::optional<platform::Image> image, QByteArray,
                                             platform::OptionalError) { completion(std::move(image)); });
}

} // namespace velmorant
