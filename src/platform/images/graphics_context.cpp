#include "graphics_context.h"

#include "screen.h"

#include <QPainter>
#include <QtMath>
#include <memory>
#include <vector>

namespace velmorant::platform {

namespace {
struct Context
{
    QImage bitmap;
    std::unique_ptr<QPainter> painter; // declared after the bitmap: ends before the bitmap goes
    qreal scale = 1.0;
};

thread_local std::vector<std::unique_ptr<Context>> t_stack;

int pixels(qreal points, qreal scale)
{
    // Sizes that came from pixels divided by the scale must come back as the same whole number, so a
    // rounding error below a millionth of a pixel is not a further pixel.
    return qMax(0, qCeil(points * scale - 1e-6));
}
} // namespace

void GraphicsContext::pushImageContext(const QSizeF &size, bool opaque, qreal scale)
{
    auto context = std::make_unique<Context>();
    context->scale = scale > 0 ? scale : Screen::mainScale();
    const QSize bitmapSize(pixels(size.width(), context->scale), pixels(size.height(), context->scale));
    if (!bitmapSize.isEmpty()) {
        context->bitmap
            = QImage(bitmapSize, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        if (!context->bitmap.isNull()) {
            context->bitmap.fill(opaque ? Qt::black : Qt::transparent);
            context->painter = std::make_unique<QPainter>(&context->bitmap);
            context->painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            context->painter->scale(context->scale, context->scale);
        }
    }
    t_stack.push_back(std::move(context));
}

void GraphicsContext::popImageContext()
{
    if (!t_stack.empty())
        t_stack.pop_back();
}

QPainter *GraphicsContext::current()
{
    return t_stack.empty() ? nullptr : t_stack.back()->painter.get();
}

std::optional<Image> GraphicsContext::currentImage()
{
    if (t_stack.empty() || t_stack.back()->bitmap.isNull())
        return std::nullopt;
    // A deep copy: the painter still writes into the context's own bitmap.
    const Context &context = *t_stack.back();
    return Image(context.bitmap.copy(), context.scale);
}

} // namespace velmorant::platform
