#include "gallery.h"

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_view.h"
#include "platform/qtuikit/ui_window.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace velmorant::test {

namespace {

QString writeImage(const QImage &image, const QString &name)
{
    if (!QDir().mkpath(galleryFolder()))
        return {};
    const QString path = QDir(galleryFolder()).filePath(name + QStringLiteral(".png"));
    return image.save(path, "PNG") ? path : QString();
}

/// Runs what is due now and in the next seconds (entrances, delayed loads), without waiting on real time.
void settleScreen()
{
    if (auto *clock = dynamic_cast<VirtualScheduler *>(&platform::Scheduler::shared()))
        clock->advance(std::chrono::seconds(2));
    platform::uik::Animator::shared().finishAll();
    QCoreApplication::processEvents();
}

} // namespace

QString galleryFolder()
{
    return QStringLiteral(VELMORANT_GALLERY_DIR);
}

QString writeGalleryShot(QWidget &widget, const QString &name)
{
    platform::uik::Animator::shared().finishAll();
    if (auto *view = qobject_cast<platform::uik::UIView *>(&widget))
        view->layoutIfNeeded();
    QCoreApplication::processEvents();
    return writeImage(widget.grab().toImage(), name);
}

QString writeScreenShot(const std::shared_ptr<platform::uik::UIViewController> &screen,
                        const platform::uik::DeviceProfile &device, const QString &name, bool inNavigation)
{
    namespace uik = platform::uik;
    const uik::DeviceProfile before = uik::UIDevice::profile();
    uik::UIDevice::setProfile(device);
    QString path;
    {
        auto window = std::make_unique<uik::UIWindow>(QRectF(QPointF(0, 0), device.bounds));
        const bool isNavigation = std::dynamic_pointer_cast<uik::UINavigationController>(screen) != nullptr;
        window->setRootViewController(inNavigation && !isNavigation ? uik::UINavigationController::withRoot(screen)
                                                                    : screen);
        window->makeKeyAndVisible();
        settleScreen();
        window->layoutIfNeeded();
        const qreal scale = device.scale > 0 ? device.scale : 1;
        QImage image(QSize(qRound(device.bounds.width() * scale), qRound(device.bounds.height() * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            window->render(&painter);
        }
        path = writeImage(image, name);
        window.reset();
        settleScreen();
        uik::drive::flushDeferredDeletes();
    }
    uik::UIDevice::setProfile(before);
    return path;
}

} // namespace velmorant::test
