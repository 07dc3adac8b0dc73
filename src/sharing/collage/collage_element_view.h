#pragma once

#include "collage_renderer.h"
#include "platform/foundation/error.h"
#include "platform/images/image.h"
#include "platform/qtuikit/ui_control.h"
#include "social/model/content_item.h"

#include <QString>
#include <functional>
#include <optional>

namespace velmorant {

class PictureRequest;

namespace platform::uik {
class UIActivityIndicatorView;
class UIScrollView;
class UISwitch;
} // namespace platform::uik

/// One tile of a collage on screen: a "+" on dimmed black until its photo has come, then the photo filling
/// the tile, which the user pans and zooms up to three times. A tap sends touch-up-inside. Main thread
/// only.
class CollageElementView : public platform::uik::UIControl
{
    Q_OBJECT
public:
    using PictureCompletion
        = std::function<void(std::optional<platform::Image> picture, platform::OptionalError error)>;
    /// Fetches the photo of an item; the completion runs once, on the main thread.
    using PhotoLoader = std::function<void(const ContentItem &item, PictureCompletion completion)>;

    CollageElementView(qint32 index, PhotoLoader loader);

    qint32 index() const { return m_index; }
    const std::optional<ContentItem> &photo() const { return m_photo; }
    /// Shows the item's photo once it has downloaded.
    void setPhoto(const ContentItem &item);
    /// Whether the photo set last is still on its way.
    bool isLoadingPhoto() const { return m_loading; }
    /// Called each time a download the tile waited for has ended, with or without a photo.
    void setPhotoSettledHandler(std::function<void()> handler) { m_photoSettled = std::move(handler); }

    void setMaxMinZoomScalesForCurrentBounds();
    /// Keeps a content smaller than the tile in its middle.
    void centerContent();
    /// Shows the middle of the content.
    void centerImage();

    /// What the tile shows now, for a picture of the collage, with the frame in its superview.
    CollageTilePicture tilePicture() const;

    platform::uik::UIScrollView *scrollView() const { return m_scrollView; }
    platform::uik::UILabel *textLabel() const { return m_textLabel; }
    platform::uik::UIActivityIndicatorView *activityIndicatorView() const { return m_activityIndicatorView; }
    platform::uik::UIImageView *imageView() const { return m_imageView; }

    void layoutSubviews() override;

private:
    void photoLoaded(const std::optional<platform::Image> &picture, const platform::OptionalError &error);
    void showPicture(const std::optional<platform::Image> &picture, const platform::OptionalError &error);
    /// The point of the photo, in its own points, in the middle of the tile as last fitted; none before the
    /// photo has been fitted.
    std::optional<QPointF> photoPointInMiddle() const;
    /// Pans the photo so that the point is in the tile's middle, or as near as its edges let it.
    void showInMiddle(const QPointF &photoPoint);

    platform::uik::UIScrollView *m_scrollView = nullptr;
    platform::uik::UILabel *m_textLabel = nullptr;
    platform::uik::UIActivityIndicatorView *m_activityIndicatorView = nullptr;
    platform::uik::UIImageView *m_imageView = nullptr;
    qint32 m_index = 0;
    std::optional<ContentItem> m_photo;
    std::optional<platform::Image> m_picture;
    /// The tile's size the photo was last fitted to.
    QSizeF m_fittedSize;
    PhotoLoader m_loader;
    std::function<void()> m_photoSettled;
    bool m_loading = false;
    /// Each new photo outdates the download before it; a cancelled one is asked again when the tile is drawn.
    PictureRequest *m_request = nullptr;
};

} // namespace velmorant
