/*
 * Shares a browser's photo at full size: sharePhotoAlone defers to the main queue and has the
 * browser load the full photo, and present opens the share sheet over the root controller of the
 * browser's window if both the photo and the browser are still there.
 */
#include "photo_alone_share.h"

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/share/share_activity_sheet.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {
void present(PhotoBrowserViewController &browser, platform::Image image)
{
    uik::UIWindow *window = browser.viewWindow();
    const std::shared_ptr<uik::UIViewController> root = window ? window->rootViewController() : nullptr;
    if (!root)
        return;
    ShareSheetRequest request;
    request.image = std::move(image);
    QRectF anchor = root->view()->bounds();
    // Without a visible action button the sheet hangs from the whole root view.
    if (uik::UIView *button = uik::UIBarItemView::showing(*browser.actionButton()))
        anchor = button->convertRect(button->bounds(), root->view());
    ShareActivitySheet::shared()->share(root, anchor, request, [](auto, bool, auto) {});
}
} // namespace

void sharePhotoAlone(PhotoBrowserViewController &browser, qint64 index)
{
    // Weak captures keep a closed browser from being held alive by the queued work or by the load
    // callback.
    std::weak_ptr<PhotoBrowserViewController> weak
        = std::static_pointer_cast<PhotoBrowserViewController>(browser.shared_from_this());
    platform::MainQueue::async([weak, index] {
        if (auto shown = weak.lock()) {
            shown->loadFullPhoto(index, [weak](std::optional<platform::Image> image) {
                if (auto still = weak.lock(); still && image)
                    present(*still, std::move(*image));
            });
        }
    });
}

} // namespace velmorant
