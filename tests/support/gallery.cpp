#include "gallery.h"

#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace velmorant::test {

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
    if (!QDir().mkpath(galleryFolder()))
        return {};
    const QString path = QDir(galleryFolder()).filePath(name + QStringLiteral(".png"));
    return widget.grab().save(path, "PNG") ? path : QString();
}

} // namespace velmorant::test
