#pragma once

#include "core/images/picture_request.h"
#include "photo_browser_photo.h"
#include "platform/foundation/error.h"
#include "platform/images/image_manager.h"

#include <QSizeF>
#include <functional>
#include <memory>

namespace velmorant {

/// Loads a photo at the size it is shown at: the image manager decodes a loaded photo at about the view's
/// size in pixels, and that picture or the one at hand is scaled, off the main thread, to exactly that size,
/// so that a large photo costs no more memory on view, nor in the manager's cache, than the view does. Main
/// thread only.
class PhotoLoader
{
public:
    /// Fit shows the whole photo inside the size; fill covers the size and crops what lies outside.
    enum class Scaling { fit, fill };
    using Completion
        = std::function<void(std::optional<platform::Image> image, platform::OptionalError error)>;

    /// One load; cancelling it before it ends means its completion never runs.
    class Load
    {
    public:
        void cancel();

    private:
        friend class PhotoLoader;
        std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
        std::shared_ptr<platform::ImageLoadOperation> m_download;
    };

    /// The completion runs once on the main queue, never before the call returns, unless cancelled.
    static std::shared_ptr<Load> load(const PhotoBrowserPhoto &photo, QSizeF points, Scaling scaling,
                                      Completion completion);
    /// The same load, as a picture request starts it.
    static PictureRequest::Start start(PhotoBrowserPhoto photo, QSizeF points, Scaling scaling);
    /// The picture scaled to the size in pixels, keeping its proportions.
    static QImage scaled(const QImage &picture, QSize pixels, Scaling scaling);
};

} // namespace velmorant
