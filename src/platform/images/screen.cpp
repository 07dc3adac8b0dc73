/*
 * Reports bitmap pixels per point: a positive override wins, else the primary screen's device
 * pixel ratio, else 1 when there is no QGuiApplication or no primary screen.
 */
#include "screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>

namespace velmorant::platform {

namespace {
std::atomic<qreal> g_scaleOverride {0};
}

qreal Screen::mainScale()
{
    if (const qreal scale = g_scaleOverride.load(); scale > 0)
        return scale;
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

void Screen::setMainScale(qreal scale)
{
    // Zero or a negative scale stores 0, which clears the override.
    g_scaleOverride.store(scale > 0 ? scale : 0);
}

} // namespace velmorant::platform
