#pragma once

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_font.h"
#include "platform/qtuikit/ui_view.h"

#include <QPointer>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace velmorant {

namespace uik = platform::uik;

/// A speech bubble with an arrow that points at a rectangle of its container and explains what is there.
/// It appears after its delay, goes after its duration (or stays until tapped), and can go on a tap
/// outside it; the wheel over it scrolls what lies beneath. It keeps clear of the other tips on show in its
/// window where it can: a tip given a side stays on it, slid along as far as its arrow still reaches what it
/// points at; an automatic one takes its roomiest side, slid along, else another side. Where no place is
/// clear, it takes its own and the automatic tips it would cover move aside; two tips given their sides may
/// overlap. Lives as a subview of its container; deletes itself once hidden. Main thread only.
class PopTip : public uik::UIView
{
    Q_OBJECT
public:
    /// Where the bubble sits relative to what it points at.
    enum class Direction { up = 0, down = 1, left = 2, right = 3, automatic = 4 };

    explicit PopTip(QWidget *parent = nullptr);
    ~PopTip() override;

    uik::UIFont font = uik::UIFont::systemFont(14);
    QColor bubbleColor = QColor(34, 48, 63);
    QColor textColor = Qt::white;
    qreal padding = 10;
    qreal offset = 6;
    qreal edgeMargin = 6;
    qreal arrowSize = 8;
    double delaySeconds = 0;
    bool shouldDismissOnTapOutside = false;
    /// Floats the bubble back and forth along its direction's axis while it is on show.
    bool floatsWhileShown = true;
    /// Runs once when the tip goes, however it goes.
    std::function<void()> dismissHandler;

    /// Shows the text in the container pointing at the rectangle (container coordinates), after the
    /// delay; with a duration it goes that long after appearing, without one it stays until tapped.
    void show(const QString &text, Direction direction, qreal maxWidth, uik::UIView *container,
              const QRectF &from, std::optional<double> durationSeconds);
    /// Points at the view wherever it goes: a floating button lifted out of another tip's way takes the
    /// tip pointing at it along. Set before `show`, which then takes the view's rectangle.
    void setAnchor(uik::UIView *anchor);
    /// Runs the action after the delay, unless the tip goes first.
    void runActionAfter(double delaySeconds, std::function<void()> action);
    /// Takes the tip away (a tap on it does the same).
    void hide(bool forced = false);

    QString text() const { return m_text; }
    Direction direction() const { return m_direction; }
    /// The side the bubble took (automatic resolved).
    Direction resolvedDirection() const { return m_resolved; }
    bool hasAppeared() const { return m_appeared; }
    bool isDismissed() const { return m_dismissed; }
    QRectF bubbleRect() const { return m_bubble; }
    /// What the tip covers while it floats, in its container's coordinates; empty until it appears.
    QRectF coveredRect() const { return m_reach; }
    /// Where the arrow points, in the tip's coordinates.
    QPointF arrowTip() const { return m_arrowTip; }
    std::optional<double> duration() const { return m_duration; }

    /// What a tap outside the tip does.
    void simulateTapOutside();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placement
    {
        Direction side = Direction::down;
        QRectF frame; // in the container's coordinates
        QRectF bubble; // in the tip's coordinates
        QPointF arrowTip; // in the tip's coordinates
    };

    void appear();
    /// Places the bubble clear of the other tips on show where it can; where not, it may move the automatic
    /// ones it covers.
    void place(bool mayMoveOthers = true);
    /// The bubble on the side, at `along` on the side's axis (the left edge above or below, the top edge
    /// beside), or centred on what it points at within the edge margins when none is given.
    Placement placementOn(Direction side, const QSizeF &bubble, const QRectF &area,
                          std::optional<qreal> along = std::nullopt) const;
    /// The placement on the side nearest its centred one that covers none of the rectangles, if any.
    std::optional<Placement> clearPlacementOn(Direction side, const QSizeF &bubble, const QRectF &area,
                                              const QList<QRectF> &others) const;
    /// What the placement's tip covers while it floats, in the container's coordinates.
    QRectF reach(const Placement &placement) const;
    /// The other tips on show in the window.
    QList<PopTip *> otherTipsOnShow() const;
    /// What the other tip covers while it floats, in this one's container's coordinates.
    QRectF reachOf(const PopTip &other) const;
    void startFloating();

    QString m_text;
    Direction m_direction = Direction::automatic;
    Direction m_resolved = Direction::down;
    qreal m_maxWidth = 240;
    /// The anchor's rectangle in the container's coordinates, when there is an anchor and a container.
    std::optional<QRectF> anchorRect() const;

    QPointer<uik::UIView> m_container;
    QPointer<uik::UIView> m_anchor;
    const QObject *m_anchorObject = nullptr;
    QRectF m_from;
    std::optional<double> m_duration;
    bool m_appeared = false;
    bool m_dismissed = false;
    QRectF m_bubble; // in the tip's coordinates
    QPointF m_arrowTip; // in the tip's coordinates
    QPointF m_restingOrigin;
    QRectF m_reach; // in the container's coordinates
    platform::Timer m_appearTimer;
    platform::Timer m_durationTimer;
    platform::Timer m_actionTimer;
    QVariantAnimation *m_float = nullptr;
};

} // namespace velmorant
