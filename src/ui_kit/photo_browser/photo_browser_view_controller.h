#pragma once

#include "photo_browser_delegate.h"
#include "photo_loader.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view_controller.h"

#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

class PhotoPageView;

/// A screen to push that pages through the delegate's photos one at a time, each with its caption, or
/// shows them all as a grid of thumbnails; photos can be selected, and an action button shares the photo
/// on view. Photos load at the size they are shown at. The browser keeps which photos are selected: it
/// asks the delegate once, when it loads its photos, and tells it of every change. Main thread only.
class PhotoBrowserViewController : public platform::uik::UIViewController
{
public:
    UIK_CLASS_NAME("PhotoBrowserViewController")

    explicit PhotoBrowserViewController(std::weak_ptr<PhotoBrowserDelegate> delegate);
    ~PhotoBrowserViewController() override;

    // Settings, read when the view loads.
    /// The action button on the bar while a photo is on view.
    bool displayActionButton = true;
    /// A selection button on each thumbnail of the grid and on the photo on view.
    bool displaySelectionButtons = false;
    /// The grid, and the bar button that opens it.
    bool enableGrid = true;
    /// Opens on the grid instead of the current photo (with the grid enabled).
    bool startOnGrid = false;

    qint64 numberOfPhotos() const { return m_count; }
    /// The photo on view, or that the page shows when the grid closes.
    qint64 currentIndex() const { return m_current; }
    /// Shows the photo at the index, clamped to the photos there are.
    void setCurrentPhotoIndex(qint64 index);
    void showNextPhoto() { setCurrentPhotoIndex(m_current + 1); }
    void showPreviousPhoto() { setCurrentPhotoIndex(m_current - 1); }

    bool isShowingGrid() const { return m_showingGrid; }
    void showGrid();
    /// Back to the page of the current photo.
    void hideGrid();

    bool isPhotoSelected(qint64 index) const { return m_selected.contains(index); }
    /// Selects or deselects the photo as the user does, telling the delegate when it changes.
    void setPhotoSelected(qint64 index, bool selected);
    /// Asks the delegate again for the photos and their selection.
    void reloadData();

    /// On a photo, the left and right arrow keys page as swipes do.
    std::vector<platform::uik::UIKeyCommand> keyCommands() override;

    /// Hands the photo, at full size, and its caption to the app's share sheet.
    void sharePhoto(qint64 index);
    /// The photo at full size, which the page does not keep: as the delegate gives it, else from its address
    /// (the disk cache once the page has loaded it); none when it cannot be had. Answers on the main thread.
    void loadFullPhoto(qint64 index, std::function<void(std::optional<platform::Image>)> completion);

    PhotoPageView *pageView();
    platform::uik::UICollectionView *gridView();
    /// The page's selection button; hidden unless selection buttons are shown.
    platform::uik::UIButton *selectionButton();
    const std::shared_ptr<platform::uik::UIBarButtonItem> &actionButton() const { return m_actionButton; }
    const std::shared_ptr<platform::uik::UIBarButtonItem> &gridButton() const { return m_gridButton; }

protected:
    void loadView() override;

private:
    class Grid;
    class RootView;

    /// Asks the delegate for the number of photos and their selection.
    void readPhotos();
    PhotoBrowserPhoto photo(qint64 index) const;
    void showPage();
    void loadPagePhoto();
    void updateBar();
    void actionButtonPressed();
    void laidOut();

    std::weak_ptr<PhotoBrowserDelegate> m_delegate;
    std::shared_ptr<Grid> m_grid;
    qint64 m_count = 0;
    qint64 m_current = 0;
    bool m_showingGrid = false;
    QSet<qint64> m_selected;
    PhotoPageView *m_pageView = nullptr;
    platform::uik::UICollectionView *m_gridView = nullptr;
    platform::uik::UIButton *m_selectionButton = nullptr;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_actionButton;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_gridButton;
    /// The page's picture, asked for again when its page is drawn after its download was cancelled.
    QPointer<PictureRequest> m_pagePicture;
    /// The page and the size its picture was loaded for; a new size loads it again.
    std::optional<std::pair<qint64, QSizeF>> m_pageLoadedFor;
};

} // namespace velmorant
