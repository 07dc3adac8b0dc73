#include "pop_tip.h"

#include "platform/qtuikit/trace.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace velmorant {

namespace {
QString durationText(std::optional<double> duration)
{
    return duration ? QString::number(*duration) : QStringLiteral("none");
}
} // namespace

PopTip::PopTip(QWidget *parent)
    : uik::UIView({}, parent)
{
    setHidden(true);
}

PopTip::~PopTip()
{
    if (m_appeared && !m_dismissed && destroyedOnShow)
        destroyedOnShow();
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
    if (mayAppear && !mayAppear()) {
        if (!m_waiting)
            uik::trace(QStringLiteral("tip"), QStringLiteral("wait \"%1\"").arg(m_text));
        m_waiting = true;
        return;
    }
    m_waiting = false;
    m_appeared = true;
    place();
    setHidden(false);
    raise();
    uik::trace(QStringLiteral("tip"), QStringLiteral("appear \"%1\"").arg(m_text));
    if (shouldDismissOnTapOutside && qApp)
        qApp->installEventFilter(this);
    if (m_duration)
        m_durationTimer.start(platform::seconds(*m_duration), [this] { hide(); });
    if (floatsWhileShown)
        startFloating();
}

void PopTip::place()
{
    const QFont qfont = font.qfont();
    const QFontMetricsF metrics(qfont);
    const qreal textWidth = std::max<qreal>(1, m_maxWidth - 2 * padding);
    const QRectF textBounds
        = metrics.boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap | Qt::AlignCenter, m_text);
    const QSizeF bubble(std::ceil(textBounds.width()) + 2 * padding,
                        std::ceil(textBounds.height()) + 2 * padding);
    const QRectF area = m_container ? m_container->bounds() : QRectF(QPointF(0, 0), bubble * 3);

    Direction side = m_direction;
    if (side == Direction::automatic) {
        // The side with the most room, below and above first, as a phone tip prefers.
        const qreal below = area.bottom() - m_from.bottom();
        const qreal above = m_from.top() - area.top();
        const qreal needed = bubble.height() + arrowSize + offset + edgeMargin;
        if (below >= needed || below >= above)
            side = Direction::down;
        else
            side = Direction::up;
        if (std::max(below, above) < needed) {
            const qreal right = area.right() - m_from.right();
            const qreal left = m_from.left() - area.left();
            side = right >= left ? Direction::right : Direction::left;
        }
    }
    m_resolved = side;

    const bool vertical = side == Direction::up || side == Direction::down;
    QSizeF total = vertical ? QSizeF(bubble.width(), bubble.height() + arrowSize)
                            : QSizeF(bubble.width() + arrowSize, bubble.height());
    QPointF origin;
    QPointF arrowTip;
    if (vertical) {
        qreal x = m_from.center().x() - total.width() / 2;
        x = std::clamp(x, area.left() + edgeMargin,
                       std::max(area.left() + edgeMargin, area.right() - edgeMargin - total.width()));
        const qreal y
            = side == Direction::down ? m_from.bottom() + offset : m_from.top() - offset - total.height();
        origin = QPointF(x, y);
        arrowTip = QPointF(m_from.center().x() - x, side == Direction::down ? 0 : total.height());
        m_bubble = QRectF(QPointF(0, side == Direction::down ? arrowSize : 0), bubble);
    } else {
        qreal y = m_from.center().y() - total.height() / 2;
        y = std::clamp(y, area.top() + edgeMargin,
                       std::max(area.top() + edgeMargin, area.bottom() - edgeMargin - total.height()));
        const qreal x
            = side == Direction::right ? m_from.right() + offset : m_from.left() - offset - total.width();
        origin = QPointF(x, y);
        arrowTip = QPointF(side == Direction::right ? 0 : total.width(), m_from.center().y() - y);
        m_bubble = QRectF(QPointF(side == Direction::right ? arrowSize : 0, 0), bubble);
    }
    m_arrowTip = arrowTip;
    m_restingOrigin = origin;
    setFrame(QRectF(origin, total));
    update();
}

void PopTip::startFloating()
{
    const bool horizontal = m_resolved == Direction::left || m_resolved == Direction::right;
    const bool vertical = m_resolved == Direction::up || m_resolved == Direction::down;
    if (m_direction == Direction::automatic || (!horizontal && !vertical))
        return;
    // A look only, on screen time: 1.5 s out and 1.5 s back, until the tip goes.
    m_float = new QVariantAnimation(this);
    m_float->setStartValue(0.0);
    m_float->setKeyValueAt(0.5, 3.0);
    m_float->setEndValue(0.0);
    m_float->setDuration(3000);
    m_float->setEasingCurve(QEasingCurve::InOutSine);
    m_float->setLoopCount(-1);
    connect(m_float, &QVariantAnimation::valueChanged, this, [this, horizontal](const QVariant &value) {
        const qreal d = value.toReal();
        setFrame(QRectF(m_restingOrigin + (horizontal ? QPointF(d, 0) : QPointF(0, d)), frame().size()));
    });
    m_float->start();
}

void PopTip::hide(bool forced)
{
    Q_UNUSED(forced)
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_waiting = false;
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

void PopTip::appearIfWaiting()
{
    if (m_waiting)
        appear();
}

void PopTip::simulateTapOutside()
{
    if (shouldDismissOnTapOutside && m_appeared)
        hide();
}

void PopTip::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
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
    path.addRoundedRect(m_bubble, 8, 8);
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
