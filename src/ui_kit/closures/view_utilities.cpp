/*
 * Layout and drawing helpers: a relative frame kept on the view as fractions of its superview's
 * size, a rounded-rectangle path, a walk up superviews to the first controller, and two button
 * tweaks. Both button tweaks apply their changes on the main queue behind a QPointer, so a button
 * destroyed meanwhile is skipped. The badge calls setLeftImage again after changing the right
 * inset, because the title offsets depend on it.
 */
#include "view_utilities.h"

#include "platform/dispatch/scheduler.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

namespace velmorant {

using namespace platform::uik;

namespace {
char relativeFrameKey[] = "RelativeFrame";
} // namespace

void setRelativeFrame(UIView &view, const QRectF &fractions)
{
    view.setAssociatedObject(relativeFrameKey, std::make_shared<QRectF>(fractions));
    refreshFrame(view);
}

QRectF relativeFrame(const UIView &view)
{
    auto kept = std::static_pointer_cast<QRectF>(view.associatedObject(relativeFrameKey));
    return kept ? *kept : QRectF();
}

void refreshFrame(UIView &view)
{
    const QRectF fractions = relativeFrame(view);
    UIView *superview = view.superview();
    // Without a superview but with a kept rectangle, the view gets a zero frame at the origin.
    if (!superview && fractions == QRectF())
        return;
    const QSizeF size = superview ? superview->frame().size() : QSizeF(0, 0);
    // Example: fractions (0.5, 0, 0.5, 1) in a 320 by 480 superview give the frame (160, 0, 160,
    // 480).
    view.setFrame(QRectF(fractions.x() * size.width(), fractions.y() * size.height(),
                         fractions.width() * size.width(), fractions.height() * size.height()));
}

QPainterPath createRoundedRectPathFor(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo((l + r) / 2, t);
    // A zero or negative radius gives the plain rectangle, still starting at the top middle and
    // running clockwise.
    if (radius <= 0) {
        path.lineTo(r, t);
        path.lineTo(r, b);
        path.lineTo(l, b);
        path.lineTo(l, t);
        path.closeSubpath();
        return path;
    }
    const qreal d = 2 * radius;
    // Each arc touches the two edges that meet at its corner; Qt's angles run counter-clockwise.
    path.lineTo(r - radius, t);
    // Example: for rect (0,0,100,50) and radius 10, the arc's box is (80,0,20,20), sweeping from
    // 90° to 0°, from (90,0) down to (100,10).
    path.arcTo(QRectF(r - d, t, d, d), 90, -90);
    path.lineTo(r, b - radius);
    path.arcTo(QRectF(r - d, b - d, d, d), 0, -90);
    path.lineTo(l + radius, b);
    path.arcTo(QRectF(l, b - d, d, d), 270, -90);
    path.lineTo(l, t + radius);
    path.arcTo(QRectF(l, t, d, d), 180, -90);
    path.closeSubpath();
    return path;
}

std::shared_ptr<UIViewController> owningViewController(const UIView &view)
{
    for (const UIView *v = &view; v; v = v->superview()) {
        if (auto controller = v->viewController())
            return controller;
    }
    return nullptr;
}

void setLeftImage(UIButton &button, const std::optional<UIImage> &image)
{
    QPointer<UIButton> guard(&button);
    platform::MainQueue::async([guard, image] {
        if (!guard)
            return;
        UIButton &b = *guard;
        EdgeInsets content = b.contentEdgeInsets();
        const qreal L = content.left;
        // Extra right inset added when an image appears and removed when it goes: twice the left
        // inset, capped at 8. A left inset of 3 gives 6, and one of 5 gives 8.
        const qreal s = std::min(2 * L, 8.0);
        const bool had = b.imageForState(UIControl::normal).has_value();
        if (image && !had)
            content.right += s;
        else if (!image && had)
            content.right -= s;
        b.setContentEdgeInsets(content);
        b.setImage(image, UIControl::normal);
        if (!image) {
            b.setTitleEdgeInsets({});
            return;
        }
        const qreal R = content.right;
        const qreal W = b.frame().width();
        const qreal IW = b.imageSize().width();
        const qreal TW = b.titleSize().width();
        // Half the space left after the insets, image and title. The image moves left by this
        // amount.
        const qreal shift = (W - L - R - IW - TW) / 2;
        b.setImageEdgeInsets({0, -shift, 0, shift});
        const qreal c = (IW + L - R) / 2;
        const qreal m = W / 2 - (s + L + IW + TW / 2);
        // Example: W 200, L 4 (s 8), R 12, image 20 and title 60 give c 6 and m 38. Since m is not
        // negative and the right-hand term is 66, v stays 6 and the title moves 6 to the left.
        const qreal v = m < 0 ? c + m : c - std::min(0.0, W / 2 - (TW / 2 + R - s));
        b.setTitleEdgeInsets({0, -v, 0, v});
    });
}

void setAccessoryLabelWithText(UIButton &button, const QString &text, const UIFont &font,
                               const QColor &textColor, const QColor &backgroundColor, qreal maxTextWidth)
{
    const QFont qfont = font.qfont();
    const QSizeF textSize(QFontMetricsF(qfont).horizontalAdvance(text), QFontMetricsF(qfont).height());
    const std::optional<UIImage> background = button.backgroundImageForState(UIControl::normal);
    const QSizeF size = background ? background->size() : button.frame().size();
    const qreal scale = background ? background->image().scale() : 1.0;
    // X is the badge text width: maxTextWidth when positive, otherwise the measured width. k, the
    // triangle's base and the right cap inset, is 1.5·X+20, so an X of 20 gives 50.
    const qreal X = maxTextWidth > 0 ? maxTextWidth : textSize.width();
    const qreal k = 1.5 * X + 20;
    const qreal w = size.width(), h = size.height();

    QImage canvas(QSize(qRound(w * scale), qRound(h * scale)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::Antialiasing);
        if (background)
            background->image().draw(painter, QRectF(QPointF(0, 0), size));
        // Source-in: the triangle takes the colour only where the background has paint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QPainterPath triangle;
        triangle.moveTo(w - k, h);
        triangle.lineTo(w, h);
        triangle.lineTo(w, 0);
        triangle.closeSubpath();
        painter.fillPath(triangle, backgroundColor);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setFont(qfont);
        painter.setPen(textColor);
        // The text sits 4 points from the right and 2 from the bottom, with its origin floored and
        // its size ceiled.
        const QRectF textRect(std::floor(w - 4 - textSize.width()), std::floor(h - 2 - textSize.height()),
                              std::ceil(textSize.width()), std::ceil(textSize.height()));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    }
    EdgeInsets caps = background ? background->capInsets() : EdgeInsets {};
    // The right cap covers the triangle, so stretching the badge widens only the part to the left
    // of it.
    caps.right = k;
    UIImage badge = UIImage(std::move(canvas), scale).resizableImage(caps);

    QPointer<UIButton> guard(&button);
    platform::MainQueue::async([guard, badge, X] {
        if (!guard)
            return;
        guard->setBackgroundImage(badge, UIControl::normal);
        EdgeInsets content = guard->contentEdgeInsets();
        content.right = X + 20;
        guard->setContentEdgeInsets(content);
        setLeftImage(*guard, guard->imageForState(UIControl::normal));
    });
}

} // namespace velmorant
