/*
 * Implements the base view on top of a QWidget. The view keeps a frame in points apart from the
 * widget's pixel geometry. Each change of frame, alpha, transform or background colour is reported
 * to the shared animator. What the widget shows is read back from the animator's presented values,
 * and `showPresentation` pushes one of them to the widget again. Layout is lazy: `m_needsLayout`
 * marks the view, `setNeedsLayout` posts one scheduler turn, and `layoutIfNeeded` runs
 * `layoutSubviews` inside the owning controller's will/did calls. Painting draws the background,
 * then the sublayers after Qt's own paint, and Qt draws the subviews over both.
 */
#include "ui_view.h"

#include "animator.h"
#include "ca_layer.h"
#include "first_responder.h"
#include "layer_border.h"
#include "platform/dispatch/scheduler.h"
#include "presentation_effect.h"
#include "sublayer_overflow.h"
#include "trace.h"
#include "ui_gesture_recognizer.h"
#include "ui_screen.h"
#include "ui_view_controller.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <array>
#include <cmath>

namespace velmorant::platform::uik {

// Keys are compared by address alone. Passing an empty pointer removes the key rather than storing
// a null.
void AssociatedObjects::setAssociatedObject(const void *key, std::shared_ptr<void> object)
{
    if (object)
        m_objects[key] = std::move(object);
    else
        m_objects.erase(key);
}

std::shared_ptr<void> AssociatedObjects::associatedObject(const void *key) const
{
    auto it = m_objects.find(key);
    return it == m_objects.end() ? nullptr : it->second;
}

UIView::UIView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
{
    // Qt does not fill the widget's background first; `paintBackground` draws it instead, with the
    // layer's corner radius.
    setAttribute(Qt::WA_NoSystemBackground);
    setFrame(frame);
    // The layout that frame ran was this base's: the subclass and its subviews are not built yet.
    m_needsLayout = true;
}

UIView::~UIView()
{
    // Runs before any member is destroyed, so the animator drops this view while the view is still
    // whole.
    Animator::shared().forget(this);
    for (const auto &recognizer : m_recognizers)
        recognizer->detach(this);
    delete m_sublayerOverflow;
}

// Walks from the widget up through its parents and answers the first controller found on a UIView
// along the way. It answers null when no ancestor has one.
std::shared_ptr<UIViewController> UIView::owningController(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (const auto *view = qobject_cast<const UIView *>(widget)) {
            if (auto controller = view->viewController())
                return controller;
        }
    }
    return nullptr;
}

QRect UIView::toPixels(const QRectF &frame)
{
    // Non-finite coordinates become 0, and negative sizes become 0.
    auto finite = [](qreal v) {
        return std::isfinite(v) ? v : 0.0;
    };
    const qreal x = finite(frame.x()), y = finite(frame.y());
    const qreal w = std::max(0.0, finite(frame.width())), h = std::max(0.0, finite(frame.height()));
    // Each edge is rounded on its own rather than rounding the width, so frames that touch share a
    // pixel edge. For example, (0, w 10.5) ends at lround(10.5) = 11, and a neighbour starting at
    // 10.5 also starts at 11.
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    return QRect(left, top, static_cast<int>(std::lround(x + w)) - left,
                 static_cast<int>(std::lround(y + h)) - top);
}

void UIView::setFrame(const QRectF &frame)
{
    assertMainThread();
    // Compared before `m_frame` is overwritten; a pure move skips the autoresize and layout below.
    const bool resized = frame.size() != m_frame.size();
    const QRectF before = m_frame;
    const QSizeF oldSize = before.size();
    m_frame = frame;
    Animator::shared().viewChanged(*this, ViewProperty::frame, before, frame);
    // The widget gets the presented frame, so while a frame animation runs it shows the animator's
    // current frame rather than the target.
    giveGeometry(toPixels(presentationFrame()));
    if (resized) {
        // Needs the old size: subviews share the difference between the old and new size.
        autoresizeSubviews(oldSize);
        m_needsLayout = true;
        updateMask();
        // Lays out at once rather than on a later turn, so the subviews match the new size before
        // `setFrame` returns.
        layoutIfNeeded();
    }
}

void UIView::setCenter(const QPointF &center)
{
    QRectF frame = m_frame;
    frame.moveCenter(center);
    setFrame(frame);
}

void UIView::setAlpha(qreal alpha)
{
    const qreal before = m_alpha;
    // NaN or infinity become fully opaque, and other values are clamped, e.g. 1.7 → 1 and -0.2 →
    // 0.
    m_alpha = std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0);
    Animator::shared().viewChanged(*this, ViewProperty::alpha, before, m_alpha);
    applyAlpha();
}

void UIView::applyAlpha()
{
    // One graphics effect per widget: the presentation's while translucent, turned or fading from earlier
    // contents, otherwise the layer's shadow.
    const qreal alpha = presentationAlpha();
    const ViewTransform transform = presentationTransform();
    const auto fading = Animator::shared().fadingContents(*this);
    if (alpha < 1.0 || !transform.isIdentity() || fading) {
        auto *effect = qobject_cast<PresentationEffect *>(graphicsEffect());
        if (!effect) {
            effect = new PresentationEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha);
        effect->setTransform(transform);
        // With no fading contents, an empty pixmap and 0 are handed over instead.
        effect->setFadingContents(fading ? fading->first : QPixmap(), fading ? fading->second : 0.0);
    } else if (m_layer.shadowOpacity > 0 && m_layer.shadowColor.isValid() && castsShadow()) {
        auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(effect);
        }
        QColor color = m_layer.shadowColor;
        // Shadow opacity scales the colour's own alpha: a colour at 0.5 with opacity 0.4 casts at
        // 0.2.
        color.setAlphaF(color.alphaF() * std::clamp(m_layer.shadowOpacity, 0.0, 1.0));
        effect->setColor(color);
        effect->setBlurRadius(m_layer.shadowRadius * 2);
        effect->setOffset(m_layer.shadowOffset);
    } else if (graphicsEffect()) {
        // Neither effect applies, so any effect left from an earlier state is removed.
        setGraphicsEffect(nullptr);
    }
}

void UIView::setHidden(bool hidden)
{
    // Kept apart from Qt's visibility because reparenting hides a widget; `addSubview` restores
    // visibility from this flag.
    m_hidden = hidden;
    setVisible(!hidden);
}

UIView *UIView::viewWithTag(int tag)
{
    // Searches depth first: this view first, then each subview's subtree in stacking order.
    if (m_tag == tag)
        return this;
    for (UIView *child : subviews()) {
        if (UIView *found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

void UIView::setBackgroundColor(const QColor &color)
{
    const QColor before = m_backgroundColor;
    m_backgroundColor = color;
    Animator::shared().viewChanged(*this, ViewProperty::backgroundColor, before, color);
    update();
}

QColor UIView::tintColor() const
{
    if (m_tintColor.isValid())
        return m_tintColor;
    if (auto *parent = superview())
        return parent->tintColor();
    // Used when neither this view nor any ancestor view has a valid tint of its own.
    return QColor(0, 122, 255);
}

void UIView::setTintColor(const QColor &color)
{
    m_tintColor = color;
    update();
}

void UIView::setUserInteractionEnabled(bool enabled)
{
    m_interaction = enabled;
    // A view that takes no interaction lets mouse events fall through to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void UIView::setClipsToBounds(bool clips)
{
    m_layer.masksToBounds = clips;
    updateMask();
}

void UIView::setNeedsDisplay()
{
    // Reapplies everything drawn from the layer's settings (effect, mask and border), then
    // repaints.
    applyAlpha();
    updateMask();
    refreshLayerBorder();
    update();
}

void UIView::refreshLayerBorder()
{
    // The border widget is made only once the layer first shows a border. Once made, it is
    // refreshed on every call, even after the border is taken away.
    if (!m_layerBorder) {
        if (!m_layer.showsBorder())
            return;
        m_layerBorder = new LayerBorder(*this);
    }
    m_layerBorder->refresh();
}

void UIView::updateMask()
{
    // A square clip needs no mask, since Qt already clips a widget's painting and children to its
    // rectangle. Only a rounded clip on a non-empty widget sets one.
    if (m_layer.masksToBounds && m_layer.cornerRadius > 0 && width() > 0 && height() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_layer.cornerRadius, m_layer.cornerRadius);
        // The region comes from a polygon of the rounded rectangle, so the clipped corner edge is
        // not antialiased.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else if (!mask().isEmpty()) {
        clearMask();
    }
}

void UIView::addSubview(UIView *view)
{
    assertMainThread();
    // A null view, or the view itself, is ignored.
    if (!view || view == this)
        return;
    // Adding a subview again only brings it to the front; its geometry and visibility are left as
    // they are.
    if (view->parentWidget() == this) {
        view->raise();
        return;
    }
    // Qt hides a widget whose parent changes, so visibility is restored from `m_hidden` below.
    view->setParent(this);
    view->giveGeometry(toPixels(view->m_frame));
    view->setVisible(!view->m_hidden);
    // A newly added subview is always frontmost.
    view->raise();
}

void UIView::insertSubview(UIView *view, int index)
{
    addSubview(view);
    const auto views = subviews();
    // Stacks the new view under the one that held `index` before it was added. With subviews a, b,
    // c, inserting v at 1 gives a, b, c, v, then a, v, b, c. An index of -1 or past the old ones
    // leaves v at the front.
    if (index >= 0 && index < static_cast<int>(views.size()) - 1 && views[index] != view)
        view->stackUnder(views[index]);
}

// Deletes the view along with its subtree, so the caller's pointer is dead afterwards. A view with
// no parent is neither removed nor deleted.
void UIView::removeFromSuperview()
{
    assertMainThread();
    if (!parentWidget())
        return;
    // Hidden while still in its window, so the non-spontaneous Hide event reaches `event` and the
    // keys are given up first.
    hide();
    setParent(nullptr);
    delete this;
}

UIView *UIView::superview() const
{
    return qobject_cast<UIView *>(parentWidget());
}

std::vector<UIView *> UIView::subviews() const
{
    std::vector<UIView *> views;
    // Qt's children list runs back to front, so the vector does too. Children that are not views
    // are left out.
    for (QObject *child : children()) {
        if (auto *view = qobject_cast<UIView *>(child))
            views.push_back(view);
    }
    return views;
}

void UIView::bringSubviewToFront(UIView *view)
{
    if (view && view->parentWidget() == this)
        view->raise();
}

void UIView::sendSubviewToBack(UIView *view)
{
    if (view && view->parentWidget() == this)
        view->lower();
}

void UIView::setNeedsLayout()
{
    assertMainThread();
    m_needsLayout = true;
    // A layout that marks its own view stays marked but posts no turn: otherwise it would run on every turn.
    if (m_layoutPosted || m_inLayout)
        return;
    // At most one turn is posted per view until that turn runs.
    m_layoutPosted = true;
    // A view deleted before the turn comes is skipped rather than touched.
    QPointer<UIView> self(this);
    Scheduler::shared().post([self] {
        if (!self)
            return;
        // Cleared before laying out, so that later marks can post another turn.
        self->m_layoutPosted = false;
        self->layoutIfNeeded();
    });
}

void UIView::layoutIfNeeded()
{
    // A call made from inside this view's own layout is ignored.
    if (!m_needsLayout || m_inLayout)
        return;
    // Cleared before `layoutSubviews`, so a mark made during it survives for a later pass.
    m_needsLayout = false;
    m_inLayout = true;
    const std::shared_ptr<UIViewController> controller = m_controller.lock();
    // The controller is told only about its own root view, and only once that view has loaded.
    const bool tellsController = controller && controller->hasViewDidLoad() && controller->view() == this;
    if (tellsController)
        controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (tellsController)
        controller->viewDidLayoutSubviews();
    m_inLayout = false;
}

QSizeF UIView::sizeThatFits(const QSizeF &) const
{
    const QSizeF intrinsic = intrinsicContentSize();
    // A negative dimension means no intrinsic size, so the base keeps its current frame size. The
    // proposed size is never consulted here.
    if (intrinsic.width() < 0 || intrinsic.height() < 0)
        return m_frame.size();
    return intrinsic;
}

void UIView::sizeToFit()
{
    setFrame(QRectF(m_frame.topLeft(), sizeThatFits(m_frame.size())));
}

EdgeInsets UIView::safeAreaInsets() const
{
    // The screen's insets where they overlap this view, in the window's coordinates.
    const EdgeInsets screen = UIScreen::safeAreaInsets();
    const QWidget *top = window();
    // The window itself has its origin at zero.
    const QPointF origin = top == this ? QPointF(0, 0) : QPointF(mapTo(top, QPoint(0, 0)));
    const QSizeF windowSize = top->size();
    EdgeInsets insets;
    // E.g. a screen top inset of 44 and a view at window y 20 gives 24; at y 50 it gives 0.
    insets.top = std::max(0.0, screen.top - origin.y());
    insets.left = std::max(0.0, screen.left - origin.x());
    // E.g. window height 800, screen bottom inset 34, a view at y 700 with height 120: 820 − 766 =
    // 54.
    insets.bottom = std::max(0.0, origin.y() + m_frame.height() - (windowSize.height() - screen.bottom));
    insets.right = std::max(0.0, origin.x() + m_frame.width() - (windowSize.width() - screen.right));
    return insets;
}

QPointF UIView::convertPoint(const QPointF &point, const UIView *to) const
{
    // With no target view, the point is converted into the window's coordinates.
    const QWidget *target = to ? static_cast<const QWidget *>(to) : window();
    // Only the two origins' offset within the window is used, so the conversion is a pure
    // translation; transforms are not applied.
    const QPoint offset = mapTo(window(), QPoint(0, 0)) - target->mapTo(window(), QPoint(0, 0));
    return point + QPointF(offset);
}

QRectF UIView::convertRect(const QRectF &rect, const UIView *to) const
{
    return QRectF(convertPoint(rect.topLeft(), to), rect.size());
}

void UIView::addConstraint(std::shared_ptr<LayoutConstraint> constraint)
{
    // Null is ignored, and the same constraint may be added twice.
    if (constraint)
        m_constraints.push_back(std::move(constraint));
}

std::shared_ptr<LayoutConstraint> UIView::constraintWithIdentifier(const QString &identifier) const
{
    // Answers the first constraint with that identifier, in order of adding.
    for (const auto &constraint : m_constraints) {
        if (constraint->identifier == identifier)
            return constraint;
    }
    return nullptr;
}

void UIView::addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    recognizer->attach(this);
    m_recognizers.push_back(std::move(recognizer));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer> &recognizer)
{
    // A recognizer not attached to this view is ignored.
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end())
        return;
    (*it)->detach(this);
    m_recognizers.erase(it);
}

void UIView::paintBackground(QPainter &painter)
{
    const QBrush fill = backgroundBrush();
    if (fill.style() == Qt::NoBrush)
        return;
    const QRectF r = QRectF(rect());
    // The radius is capped at half of each side: a 40 × 20 view with radius 15 draws radius 10, a
    // capsule.
    const qreal radius = std::min({m_layer.cornerRadius, r.width() / 2, r.height() / 2});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    if (radius > 0)
        painter.drawRoundedRect(r, radius, radius);
    else
        painter.drawRect(r);
    painter.restore();
}

void UIView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
}

void UIView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Whatever was set up after the last layout without a change of size is laid out before it is seen.
    layoutIfNeeded();
    refreshLayerBorder();
}

void UIView::giveGeometry(const QRect &pixels)
{
    // Recorded before `setGeometry`, so the resize event this call causes is recognised as the
    // view's own.
    m_givenSize = pixels.size();
    setGeometry(pixels);
}

void UIView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window resized by the user: keep the frame in step with Qt's geometry. Only a size this view did
    // not give its widget comes from outside. The sizes it gives on the way of a motion may reach it when
    // the motion has moved on: when it comes back on view, or once the clock has ticked on a busy main
    // thread. Taken for the user's, such a size would end the motion short of its frame.
    if (event->size() != m_givenSize) {
        m_givenSize = event->size();
        const QSizeF oldSize = m_frame.size();
        m_frame.setSize(QSizeF(event->size()));
        autoresizeSubviews(oldSize);
        m_needsLayout = true;
        updateMask();
        layoutIfNeeded();
    }
}

// Looks.

bool UIView::event(QEvent *event)
{
    // A border given to the layer since the view last looked is on top before the view paints: Qt paints
    // the children after the view, the border among them.
    if (event->type() == QEvent::Paint)
        refreshLayerBorder();
    // Qt hands the keys of a hidden widget on to the next one of its focus chain, once the view's hiding
    // is told: a view leaving the display gives them up first. A window the desktop minimises keeps them.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        giveUpKeys(*this);
    const bool handled = QWidget::event(event);
    // Qt paints a widget whole before its children: right after the view's own drawing is where sublayers
    // go, over its content and under its subviews.
    if (event->type() == QEvent::Paint && !m_sublayers.empty()) {
        QPainter painter(this);
        paintSublayers(painter);
    }
    return handled;
}

void UIView::addSublayer(std::shared_ptr<CALayer> layer)
{
    insertSublayer(std::move(layer), static_cast<int>(m_sublayers.size()));
}

void UIView::insertSublayer(std::shared_ptr<CALayer> layer, int index)
{
    assertMainThread();
    if (!layer)
        return;
    // Keep the layer alive while it leaves the view it was in, which may be this one.
    const std::shared_ptr<CALayer> keep = layer;
    if (UIView *previous = layer->m_view)
        previous->removeSublayer(layer.get());
    // Clamped after any removal from this same view, so -1 means the back and a large index means
    // the front.
    index = std::clamp(index, 0, static_cast<int>(m_sublayers.size()));
    m_sublayers.insert(m_sublayers.begin() + index, layer);
    layer->m_view = this;
    sublayersChanged();
}

void UIView::removeSublayer(const CALayer *layer)
{
    const auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                                 [layer](const auto &held) { return held.get() == layer; });
    if (it == m_sublayers.end())
        return;
    // Held until `m_view` has been cleared, since erasing may drop the last reference.
    const std::shared_ptr<CALayer> removed = *it;
    m_sublayers.erase(it);
    removed->m_view = nullptr;
    sublayersChanged();
}

void UIView::sublayersChanged()
{
    update();
    // The overflow helper exists only once some sublayer has been added. From then on it is
    // refreshed on every change, including when the list becomes empty.
    if (!m_sublayerOverflow && m_sublayers.empty())
        return;
    if (!m_sublayerOverflow)
        m_sublayerOverflow = new SublayerOverflow(*this);
    m_sublayerOverflow->refresh();
}

void UIView::paintSublayers(QPainter &painter) const
{
    for (const auto &layer : m_sublayers) {
        painter.save();
        // Each layer paints with its origin at its frame's top-left corner. Later layers in the
        // list paint over earlier ones.
        painter.translate(layer->frame().topLeft());
        layer->renderInContext(painter);
        painter.restore();
    }
}

void UIView::setBackgroundPatternImage(std::optional<UIImage> image)
{
    // A null picture counts as no pattern, so the background colour shows again.
    m_backgroundPattern = image && !image->isNull() ? std::move(image) : std::nullopt;
    update();
}

QBrush UIView::backgroundBrush() const
{
    if (m_backgroundPattern) {
        // The tile is the picture's size in points, whatever its pixel scale.
        const Image &picture = m_backgroundPattern->image();
        QBrush brush(QPixmap::fromImage(picture.uprightBitmap()));
        // A 100 × 100 pixel picture at scale 2 tiles every 50 points. A scale of zero or less is
        // taken as 1.
        const qreal scale = picture.scale() > 0 ? picture.scale() : 1.0;
        brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
        return brush;
    }
    const QColor background = presentationBackgroundColor();
    // An invalid colour yields no brush, which `paintBackground` skips.
    return background.isValid() ? QBrush(background) : QBrush();
}

void UIView::autoresizeSubviews(const QSizeF &oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    // One axis: the flexible parts among (leading margin, length, trailing margin) share the change in
    // proportion to their lengths, or evenly while they all have none.
    auto share = [](qreal delta, std::array<qreal, 3> parts, std::array<bool, 3> flexible) {
        qreal weights = 0;
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            if (flexible[i]) {
                weights += std::max(0.0, parts[i]);
                ++count;
            }
        }
        for (int i = 0; i < 3 && count > 0; ++i) {
            if (flexible[i])
                parts[i] += weights > 0 ? delta * std::max(0.0, parts[i]) / weights : delta / count;
        }
        return parts;
    };
    const QSizeF newSize = m_frame.size();
    for (UIView *view : subviews()) {
        const unsigned mask = view->m_autoresizingMask;
        // A subview with no flexible part keeps its frame exactly.
        if (mask == flexibleNone)
            continue;
        const QRectF f = view->m_frame;
        const auto x = share(
            newSize.width() - oldSize.width(), {f.left(), f.width(), oldSize.width() - f.right()},
            {bool(mask & flexibleLeftMargin), bool(mask & flexibleWidth), bool(mask & flexibleRightMargin)});
        const auto y = share(
            newSize.height() - oldSize.height(), {f.top(), f.height(), oldSize.height() - f.bottom()},
            {bool(mask & flexibleTopMargin), bool(mask & flexibleHeight), bool(mask & flexibleBottomMargin)});
        // A shrink larger than a flexible length stops at zero size instead of going negative.
        view->setFrame(QRectF(x[0], y[0], std::max(0.0, x[1]), std::max(0.0, y[1])));
    }
}

void UIView::setTransform(const ViewTransform &transform)
{
    const ViewTransform before = m_transform;
    m_transform = transform;
    Animator::shared().viewChanged(*this, ViewProperty::transform, before, transform);
    applyAlpha();
}

QRectF UIView::presentationFrame() const
{
    // The animator answers the presented value, or the model value when nothing is animating. The
    // variant must hold the property's own type, or `std::get` throws.
    return std::get<QRectF>(Animator::shared().presented(*this, ViewProperty::frame, m_frame));
}

qreal UIView::presentationAlpha() const
{
    // Clamped again because a presented alpha may lie outside the range the setter enforces.
    return std::clamp(std::get<qreal>(Animator::shared().presented(*this, ViewProperty::alpha, m_alpha)), 0.0,
                      1.0);
}

QColor UIView::presentationBackgroundColor() const
{
    return std::get<QColor>(
        Animator::shared().presented(*this, ViewProperty::backgroundColor, m_backgroundColor));
}

ViewTransform UIView::presentationTransform() const
{
    return std::get<ViewTransform>(Animator::shared().presented(*this, ViewProperty::transform, m_transform));
}

void UIView::showPresentation(ViewProperty property)
{
    // Pushes one property's presented value to the widget. The frame case leaves `m_frame` as it
    // is and runs no layout.
    switch (property) {
    case ViewProperty::frame:
        // `giveGeometry` records the size it gives, so the resize event that follows is not taken
        // for the user's.
        giveGeometry(toPixels(presentationFrame()));
        updateMask();
        break;
    case ViewProperty::alpha:
    case ViewProperty::transform:
        applyAlpha();
        break;
    case ViewProperty::backgroundColor:
        update();
        break;
    }
}

} // namespace velmorant::platform::uik
