#pragma once

#include "ui_view.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace velmorant::platform::uik {

/// Recognises taps on its view (press and release inside, counted up to the number of taps asked for)
/// and runs its targets; a touch that moves more than `allowableMovement` is no tap. Added to more than
/// one view, it recognises taps on each of them. Tests call `simulateRecognized`. Main thread only.
class UIGestureRecognizer : public QObject, public AssociatedObjects
{
    Q_OBJECT
public:
    enum class State { possible, began, changed, ended, cancelled, failed };
    using Target = std::function<void(UIGestureRecognizer &recognizer)>;

    UIGestureRecognizer() = default;
    ~UIGestureRecognizer() override;

    /// Adds a target; one with an owner runs only while the owner lives.
    void addTarget(Target target, const QObject *owner = nullptr);
    void removeAllTargets() { m_targets.clear(); }
    std::size_t targetCount() const { return m_targets.size(); }

    /// The view of the last tap, else the first view it was added to.
    UIView *view() const;
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = std::max(1, taps); }
    /// Where the last touch was, in the view's coordinates.
    QPointF locationInView() const { return m_location; }

    /// As if the gesture had been made: runs every target once.
    void simulateRecognized(const QPointF &location = {});

    /// Called by a view as it is added to it, and as it is removed from it or goes.
    void attach(UIView *view);
    void detach(UIView *view);

    /// How far, in points along either axis, a touch may move and still be a tap.
    static constexpr qreal allowableMovement = 10;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recognize();

    struct Entry
    {
        Target target;
        QPointer<const QObject> owner;
        bool hasOwner = false;
    };
    std::vector<Entry> m_targets;
    std::vector<QPointer<UIView>> m_views;
    /// The view the touch under way began on.
    QPointer<UIView> m_view;
    State m_state = State::possible;
    bool m_enabled = true;
    int m_taps = 1;
    int m_count = 0;
    quint64 m_lastRelease = 0;
    QPointF m_location;
    QPointF m_pressPosition;
};

using UITapGestureRecognizer = UIGestureRecognizer;

} // namespace velmorant::platform::uik
