#include "pop_tip.h"

#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/wheel_turn.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <array>
#include <cmath>

namespace velmorant {

namespace {
constexpr qreal kCornerRadius = 8;
// How far a tip with a direction floats towards and away from what it points at.
constexpr qreal kFloatDistance = 3;

bool isVertical(PopTip::Direction side)
{
    return side == PopTip::Direction::up || side == PopTip::Direction::down;
}

PopTip::Direction opposite(PopTip::Direction side)
{
    switch (side) {
    case PopTip::Direction::up:
        return PopTip::Direction::down;
    case PopTip::Direction::down:
        return PopTip::Direction::up;
    case PopTip::Direction::left:
        return PopTip::Direction::right;
    case PopTip::Direction::right:
        return PopTip::Direction::left;
    case PopTip::Direction::automatic:
        break;
    }
    return side;
}

QString durationText(std::optional<double> duration)
{
    return duration ? QString::number(*duration) : QStringLiteral("none");
}
} // namespace

PopTip::PopTip(QWidget *parent)
    : uik::UIView({}, parent)
{
    setHidden(true);
    // The wheel scrolls what it floats over, as a drag there would: a tip over a list must not hold the list
    // still for as long as it is on show.
    uik::setFloatsOverContent(*this);
    // A tap on the bubble is the tip's own: taken by a recognizer of its own, it comes before any recognizer
    // of the views the tip is shown in, such as a screen's that ends an editing.
    auto tap = std::make_shared<uik::UIGestureRecognizer>();
    tap->addTarget([this](uik::UIGestureRecognizer &) { hide(); }, this);
    addGestureRecognizer(std::move(tap));
}

PopTip::~PopTip()
{
    if (shouldDismissOnTapOutside && qApp)
        qApp->removeEventFilter(this);
}

void PopTip::show(const QString &text, Direction direction, qreal maxWidth, uik::UIView *container,
                  const QRectF &from, std::optional<double> durationSeconds)
{
    m_text = text;
    m_direction = direction;
    m_maxWidth = maxWidth;
    m_container = container;
    m_from = anchorRect().value_or(from);
    m_duration = durationSeconds;
    if (container)
        container->addSubview(this);
    uik::trace(QStringLiteral("tip"),
               QStringLiteral("show \"%1\" direction %2 delay %3 duration %4")
                   .arg(text)
                   .arg(int(direction))
                   .arg(delaySeconds)
                   .arg(durationText(durationSeconds)));
    if (delaySeconds > 0)
        m_appearTimer.start(platform::seconds(delaySeconds), [this] { appear(); });
    else
        appear();
}

void PopTip::setAnchor(uik::UIView *anchor)
{
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    m_anchor = anchor;
    m_anchorObject = anchor;
    if (anchor)
        anchor->installEventFilter(this);
}

std::optional<QRectF> PopTip::anchorRect() const
{
    if (!m_anchor || !m_container)
        return std::nullopt;
    return m_anchor->convertRect(m_anchor->bounds(), m_container);
}

void PopTip::runActionAfter(double delay, std::function<void()> action)
{
    if (!action)
        return;
    // Owned by the tip: a tip taken away before it appears takes its action with it.
    m_actionTimer.start(platform::seconds(std::max(0.0, delay)), [this, action = std::move(action)] {
        if (!m_dismissed)
            action();
    });
}

void PopTip::appear()
{
    if (m_dismissed || m_appeared)
        return;
    m_appeared = true;
    // Shown first, so that a tip it makes room for keeps clear of it.
    setHidden(false);
    place();
    raise();
    uik::trace(QStringLiteral("tip"), QStringLiteral("appear \"%1\"").arg(m_text));
    if (shouldDismissOnTapOutside && qApp)
        qApp->installEventFilter(this);
    if (m_duration)
        m_durationTimer.start(platform::seconds(*m_duration), [this] { hide(); });
    if (floatsWhileShown)
        startFloating();
}

void PopTip::place(bool mayMoveOthers)
{
    const QFont qfont = font.qfont();
    const QFontMetricsF metrics(qfont);
    const qreal textWidth = std::max<qreal>(1, m_maxWidth - 2 * padding);
    const QRectF textBounds
        = metrics.boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap | Qt::AlignCenter, m_text);
    const QSizeF bubble(std::ceil(textBounds.width()) + 2 * padding,
                        std::ceil(textBounds.height()) + 2 * padding);
    const QRectF area = m_container ? m_container->bounds() : QRectF(QPointF(0, 0), bubble * 3);

    const qreal below = area.bottom() - m_from.bottom();
    const qreal above = m_from.top() - area.top();
    const qreal right = area.right() - m_from.right();
    const qreal left = m_from.left() - area.left();
    const auto room = [&](Direction side) {
        return side == Direction::down ? below
            : side == Direction::up    ? above
            : side == Direction::right ? right
                                       : left;
    };
    const auto needed = [&](Direction side) {
        return (isVertical(side) ? bubble.height() : bubble.width()) + arrowSize + offset + edgeMargin;
    };

    Direction preferred = m_direction;
    if (preferred == Direction::automatic) {
        // The side with the most room, below and above first, as a phone tip prefers.
        preferred = below >= needed(Direction::down) || below >= above ? Direction::down : Direction::up;
        if (std::max(below, above) < needed(Direction::down))
            preferred = right >= left ? Direction::right : Direction::left;
    }

    // A tip given a side keeps it, slid along it where that clears the tips on show. An automatic one
    // tries its roomiest side, slid along if need be, then the opposite one, then the two others, roomiest
    // first; each of those only where the bubble fits.
    const QList<PopTip *> others = otherTipsOnShow();
    QList<QRectF> covered;
    for (const PopTip *other : others)
        covered.append(reachOf(*other));
    std::optional<Placement> chosen;
    if (!covered.isEmpty() && m_direction != Direction::automatic) {
        chosen = clearPlacementOn(preferred, bubble, area, covered);
    } else if (!covered.isEmpty()) {
        const std::array<Direction, 2> across = isVertical(preferred)
            ? (right >= left ? std::array {Direction::right, Direction::left}
                             : std::array {Direction::left, Direction::right})
            : (below >= above ? std::array {Direction::down, Direction::up}
                              : std::array {Direction::up, Direction::down});
        for (const Direction side : {preferred, opposite(preferred), across[0], across[1]}) {
            if (side != preferred && room(side) < needed(side))
                continue;
            if ((chosen = clearPlacementOn(side, bubble, area, covered)))
                break;
        }
    }
    const Placement placement = chosen.value_or(placementOn(preferred, bubble, area));

    m_resolved = placement.side;
    m_bubble = placement.bubble;
    m_arrowTip = placement.arrowTip;
    m_restingOrigin = placement.frame.topLeft();
    m_reach = reach(placement);
    setFrame(placement.frame);
    update();

    // With no clear place this one takes its own, and the automatic tips it covers move aside, each clear
    // of every tip on show where it can be. A tip given a side is never moved off it: where two such tips
    // meet, they may overlap.
    if (!chosen && mayMoveOthers) {
        for (PopTip *other : others) {
            if (other->m_direction == Direction::automatic && reachOf(*other).intersects(m_reach))
                other->place(false);
        }
    }
}

PopTip::Placement PopTip::placementOn(Direction side, const QSizeF &bubble, const QRectF &area,
                                      std::optional<qreal> along) const
{
    Placement placement;
    placement.side = side;
    const bool vertical = isVertical(side);
    const QSizeF total = vertical ? QSizeF(bubble.width(), bubble.height() + arrowSize)
                                  : QSizeF(bubble.width() + arrowSize, bubble.height());
    QPointF origin;
    if (vertical) {
        const qreal x = along.value_or(
            std::clamp(m_from.center().x() - total.width() / 2, area.left() + edgeMargin,
                       std::max(area.left() + edgeMargin, area.right() - edgeMargin - total.width())));
        const qreal y
            = side == Direction::down ? m_from.bottom() + offset : m_from.top() - offset - total.height();
        origin = QPointF(x, y);
        placement.arrowTip = QPointF(m_from.center().x() - x, side == Direction::down ? 0 : total.height());
        placement.bubble = QRectF(QPointF(0, side == Direction::down ? arrowSize : 0), bubble);
    } else {
        const qreal y = along.value_or(
            std::clamp(m_from.center().y() - total.height() / 2, area.top() + edgeMargin,
                       std::max(area.top() + edgeMargin, area.bottom() - edgeMargin - total.height())));
        const qreal x
            = side == Direction::right ? m_from.right() + offset : m_from.left() - offset - total.width();
        origin = QPointF(x, y);
        placement.arrowTip = QPointF(side == Direction::right ? 0 : total.width(), m_from.center().y() - y);
        placement.bubble = QRectF(QPointF(side == Direction::right ? arrowSize : 0, 0), bubble);
    }
    placement.frame = QRectF(origin, total);
    return placement;
}

std::optional<PopTip::Placement> PopTip::clearPlacementOn(Direction side, const QSizeF &bubble,
                                                          const QRectF &area,
                                                          const QList<QRectF> &others) const
{
    const auto clear = [&](const Placement &placement) {
        const QRectF covered = reach(placement);
        return std::none_of(others.cbegin(), others.cend(),
                            [&](const QRectF &other) { return other.intersects(covered); });
    };
    const Placement centred = placementOn(side, bubble, area);
    if (clear(centred))
        return centred;

    // Slid along its side, the bubble stays within the edge margins and keeps the arrow clear of its
    // rounded corners. The nearest clear spot lies at an end of that range or against another tip.
    const bool vertical = isVertical(side);
    const qreal length = vertical ? centred.frame.width() : centred.frame.height();
    const qreal at = vertical ? centred.frame.left() : centred.frame.top();
    const qreal pointedAt = vertical ? m_from.center().x() : m_from.center().y();
    const qreal inset = kCornerRadius + arrowSize;
    const qreal lowest
        = std::max((vertical ? area.left() : area.top()) + edgeMargin, pointedAt - length + inset);
    const qreal highest
        = std::min((vertical ? area.right() : area.bottom()) - edgeMargin - length, pointedAt - inset);
    if (lowest > highest)
        return std::nullopt;
    QList<qreal> spots {lowest, highest};
    for (const QRectF &other : others) {
        spots.append((vertical ? other.left() : other.top()) - length);
        spots.append(vertical ? other.right() : other.bottom());
    }
    for (qreal &spot : spots)
        spot = std::clamp(spot, lowest, highest);
    std::stable_sort(spots.begin(), spots.end(),
                     [at](qreal a, qreal b) { return std::abs(a - at) < std::abs(b - at); });
    for (const qreal spot : spots) {
        if (const Placement slid = placementOn(side, bubble, area, spot); clear(slid))
            return slid;
    }
    return std::nullopt;
}

QRectF PopTip::reach(const Placement &placement) const
{
    if (!floatsWhileShown || m_direction == Direction::automatic)
        return placement.frame;
    const QPointF drift
        = isVertical(placement.side) ? QPointF(0, kFloatDistance) : QPointF(kFloatDistance, 0);
    return placement.frame.united(placement.frame.translated(drift));
}

QList<PopTip *> PopTip::otherTipsOnShow() const
{
    QList<PopTip *> shown;
    if (!m_container)
        return shown;
    QWidget *top = window();
    for (PopTip *other : top->findChildren<PopTip *>()) {
        if (other != this && other->m_appeared && !other->m_dismissed && other->m_container
            && other->isVisibleTo(top))
            shown.append(other);
    }
    return shown;
}

QRectF PopTip::reachOf(const PopTip &other) const
{
    return other.m_container->convertRect(other.m_reach, m_container);
}

void PopTip::startFloating()
{
    if (m_direction == Direction::automatic)
        return;
    // A look only, on screen time: 1.5 s out and 1.5 s back, until the tip goes.
    m_float = new QVariantAnimation(this);
    m_float->setStartValue(0.0);
    m_float->setKeyValueAt(0.5, kFloatDistance);
    m_float->setEndValue(0.0);
    m_float->setDuration(3000);
    m_float->setEasingCurve(QEasingCurve::InOutSine);
    m_float->setLoopCount(-1);
    // Along the given direction's axis, the only side such a tip ever takes.
    connect(m_float, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal d = value.toReal();
        setFrame(QRectF(m_restingOrigin + (isVertical(m_direction) ? QPointF(0, d) : QPointF(d, 0)),
                        frame().size()));
    });
    m_float->start();
}

void PopTip::hide(bool forced)
{
    Q_UNUSED(forced)
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_appearTimer.invalidate();
    m_durationTimer.invalidate();
    m_actionTimer.invalidate();
    if (m_float)
        m_float->stop();
    if (shouldDismissOnTapOutside && qApp)
        qApp->removeEventFilter(this);
    setHidden(true);
    uik::trace(QStringLiteral("tip"), QStringLiteral("hide \"%1\"").arg(m_text));
    QPointer<PopTip> alive(this);
    if (auto handler = std::move(dismissHandler))
        handler();
    if (alive)
        deleteLater();
}

void PopTip::simulateTapOutside()
{
    if (shouldDismissOnTapOutside && m_appeared)
        hide();
}

bool PopTip::eventFilter(QObject *watched, QEvent *event)
{
    // The anchor is compared by address only: it may be a widget half destroyed already.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == m_anchorObject) {
        if (const std::optional<QRectF> anchor = anchorRect(); anchor && *anchor != m_from) {
            m_from = *anchor;
            if (m_appeared && !m_dismissed)
                place();
        }
    }
    if (event->type() == QEvent::MouseButtonPress && m_appeared && !m_dismissed) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (widget && widget != this && !isAncestorOf(widget)) {
            const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
            if (!rect().contains(local))
                hide();
        }
    }
    return uik::UIView::eventFilter(watched, event);
}

void PopTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(m_bubble, kCornerRadius, kCornerRadius);
    QPolygonF arrow;
    const qreal half = arrowSize;
    switch (m_resolved) {
    case Direction::down:
        arrow << m_arrowTip << QPointF(m_arrowTip.x() - half, m_bubble.top() + 0.5)
              << QPointF(m_arrowTip.x() + half, m_bubble.top() + 0.5);
        break;
    case Direction::up:
        arrow << m_arrowTip << QPointF(m_arrowTip.x() - half, m_bubble.bottom() - 0.5)
              << QPointF(m_arrowTip.x() + half, m_bubble.bottom() - 0.5);
        break;
    case Direction::right:
        arrow << m_arrowTip << QPointF(m_bubble.left() + 0.5, m_arrowTip.y() - half)
              << QPointF(m_bubble.left() + 0.5, m_arrowTip.y() + half);
        break;
    case Direction::left:
        arrow << m_arrowTip << QPointF(m_bubble.right() - 0.5, m_arrowTip.y() - half)
              << QPointF(m_bubble.right() - 0.5, m_arrowTip.y() + half);
        break;
    case Direction::automatic:
        break;
    }
    QPainterPath arrowPath;
    arrowPath.addPolygon(arrow);
    path = path.united(arrowPath);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bubbleColor);
    painter.drawPath(path);
    painter.setPen(textColor);
    painter.setFont(font.qfont());
    painter.drawText(m_bubble.adjusted(padding, padding, -padding, -padding),
                     Qt::TextWordWrap | Qt::AlignCenter, m_text);
}

} // namespace velmorant
