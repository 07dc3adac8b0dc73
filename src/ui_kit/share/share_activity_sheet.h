#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

namespace platform::uik {
class UIViewController;
}

/// What a share sheet offers: the items present among the text, the picture and the video file, and the
/// ways of sharing it leaves out.
struct ShareSheetRequest
{
    std::optional<QString> text;
    std::optional<platform::Image> image;
    std::optional<QUrl> videoURL;
    QStringList excludedActivityTypes;
};

/// How a share sheet ended, reported once on the main thread: the way of sharing chosen (none when the
/// user chose none), whether it completed, and its error.
using ShareSheetCompletion
    = std::function<void(std::optional<QString> activityType, bool completed, platform::OptionalError error)>;

/// The platform's share sheet: offers the items to the ways of sharing it has, except the excluded ones,
/// and reports how it ended. Main thread only.
class ShareActivitySheet
{
public:
    using Completion = ShareSheetCompletion;

    virtual ~ShareActivitySheet() = default;
    /// Presents the sheet over the screen; on a tablet it points at the rectangle of that screen's view.
    virtual void share(const std::shared_ptr<platform::uik::UIViewController> &presenter,
                       const QRectF &sourceRect, const ShareSheetRequest &request, Completion completion)
        = 0;

    /// The sheet the app uses: the desktop's unless another was installed.
    static std::shared_ptr<ShareActivitySheet> shared();
    /// Installs a sheet for the whole app (null restores the desktop's); answers the previous one.
    static std::shared_ptr<ShareActivitySheet> install(std::shared_ptr<ShareActivitySheet> sheet);
};

} // namespace velmorant
