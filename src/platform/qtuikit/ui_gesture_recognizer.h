#pragma once

#include "ui_view.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace velmorant::platform::uik {

/// Recognises taps (press and release, counted up to the number of taps asked for) and runs its targets; a
/// touch that moves more than `allowableMovement` is no tap. As on the phone, it sees the touches of its
/// view and of every view inside it, with the phone's rules:
/// - A single tap on an enabled control, a text field or a text view inside its view stays that view's own:
///   the button acts, the text begins editing, and the recognizer takes no part.
/// - Of the recognizers that take part, the one on the innermost view recognizes first; the others fail.
/// - A recognized tap is cancelled for the views (the phone's cancelsTouchesInView): the release reaches
///   none of them and each, from the touched one outwards, hears `touchesCancelled`, so a row is not
///   selected. Otherwise the views have the touch as though no recognizer were there.
/// - A text view not being edited lets a recognizer of its own decide what a tap on it does: the press does
///   not reach its editor. One being edited keeps its touches from its own recognizers.
/// Added to more than one view, it recognises taps on each of them. Tests call `simulateRecognized`. Main
/// thread only.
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

private:
    friend class TouchRouter;
    /// The touch under way, as the router hands it on: it began on the view (or inside it), where the
    /// points are global.
    void touchBegan(UIView *view, const QPointF &global);
    void touchMoved(const QPointF &global);
    /// Whether the touch ended the gesture: the last of the taps asked for.
    bool touchEnded(const QPointF &global, quint64 timestamp);
    /// Another recognizer took the touch, or it was no tap: the taps counted so far are lost.
    void touchFailed();
    void recognize();

    struct Entry
    {
        Target target;
        QPointer<const QObject> owner;
        bool hasOwner = false;
    };
    std::vector<Entry> m_targets;
    std::vector<QPointer<UIView>> m_views;
    /// The view of the touch under way, or of the last one.
    QPointer<UIView> m_view;
    State m_state = State::possible;
    bool m_enabled = true;
    int m_taps = 1;
    int m_count = 0;
    quint64 m_lastRelease = 0;
    QPointF m_location;
    QPointF m_pressGlobal;
    bool m_moved = false;
};

using UITapGestureRecognizer = UIGestureRecognizer;

} // namespace velmorant::platform::uik
