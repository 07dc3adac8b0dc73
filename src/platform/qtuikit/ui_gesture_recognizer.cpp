#include "ui_gesture_recognizer.h"

#include "trace.h"
#include "ui_control.h"
#include "ui_text_view.h"

#include <QApplication>
#include <QMouseEvent>

namespace velmorant::platform::uik {

/// Hands every touch to the recognizers of the view it lies in and of the views around it, before the views
/// have it. It watches the application's mouse events: Qt gives a press to the widget under the pointer
/// and, while that widget ignores it, to each widget around it in turn, and a view may pass a touch on to a
/// widget inside it; only the first of these is a new touch.
class TouchRouter final : public QObject
{
public:
    using QObject::QObject;

    static void install()
    {
        static QPointer<TouchRouter> router;
        if (router || !qApp)
            return;
        router = new TouchRouter(qApp);
        qApp->installEventFilter(router);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window hears of the touch before the widget it picks does: the widgets' events are the ones.
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return pressed(static_cast<QWidget *>(watched), *static_cast<QMouseEvent *>(event));
        case QEvent::MouseMove:
            moved(*static_cast<QMouseEvent *>(event));
            return false;
        case QEvent::MouseButtonRelease:
            return released(*static_cast<QMouseEvent *>(event));
        default:
            return false;
        }
    }

private:
    struct Touch
    {
        QPointer<QWidget> hit;
        QPointF global;
        quint64 timestamp = 0;
        /// The views the touch lies in, the touched one first.
        std::vector<QPointer<UIView>> views;
        /// The recognizers that take part, the innermost view's first.
        std::vector<QPointer<UIGestureRecognizer>> recognizers;
    };

    /// Whether the press is the touch under way passing from one widget to another.
    bool passesOn(const QWidget *widget, const QMouseEvent &press) const
    {
        return m_touch && press.globalPosition() == m_touch->global && press.timestamp() == m_touch->timestamp
            && widget != m_touch->hit;
    }

    bool pressed(QWidget *widget, const QMouseEvent &press)
    {
        if (press.button() != Qt::LeftButton || passesOn(widget, press))
            return false;
        abandon();
        m_touch = Touch {widget, press.globalPosition(), press.timestamp(), {}, {}};
        // A single tap on a control that works or on a text inside the view is that view's own.
        bool ownsSingleTap = false;
        bool takesPress = false;
        for (QWidget *at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
            auto *view = qobject_cast<UIView *>(at);
            if (!view)
                continue;
            m_touch->views.emplace_back(view);
            auto *text = qobject_cast<UITextView *>(view);
            for (const std::shared_ptr<UIGestureRecognizer> &recognizer : view->gestureRecognizers()) {
                const bool taking
                    = std::find(m_touch->recognizers.begin(), m_touch->recognizers.end(), recognizer.get())
                    != m_touch->recognizers.end();
                if (taking || !recognizer->isEnabled()
                    || (ownsSingleTap && recognizer->numberOfTapsRequired() == 1)
                    || (text && text->isFirstResponder()))
                    continue;
                recognizer->touchBegan(view, press.globalPosition());
                m_touch->recognizers.emplace_back(recognizer.get());
                // The phone's recognizers see a touch before a text view's own editing does: the text view's
                // recognizer decides what a tap on it does, and the editor never sees the press.
                takesPress = takesPress || (text && !ownsSingleTap);
            }
            auto *control = qobject_cast<UIControl *>(view);
            ownsSingleTap = ownsSingleTap || text || (control && control->isEnabled());
        }
        return takesPress;
    }

    void moved(const QMouseEvent &move) const
    {
        if (!m_touch || !(move.buttons() & Qt::LeftButton))
            return;
        for (const QPointer<UIGestureRecognizer> &recognizer : m_touch->recognizers) {
            if (recognizer)
                recognizer->touchMoved(move.globalPosition());
        }
    }

    bool released(const QMouseEvent &release)
    {
        if (!m_touch || release.button() != Qt::LeftButton)
            return false;
        const Touch touch = *std::exchange(m_touch, std::nullopt);
        QPointer<UIGestureRecognizer> recognized;
        for (const QPointer<UIGestureRecognizer> &recognizer : touch.recognizers) {
            if (recognizer && recognizer->touchEnded(release.globalPosition(), release.timestamp())) {
                recognized = recognizer;
                break;
            }
        }
        if (!recognized)
            return false;
        for (const QPointer<UIGestureRecognizer> &recognizer : touch.recognizers) {
            if (recognizer && recognizer != recognized)
                recognizer->touchFailed();
        }
        recognized->recognize();
        for (const QPointer<UIView> &view : touch.views) {
            if (view)
                view->touchesCancelled();
        }
        return true;
    }

    void abandon()
    {
        if (!m_touch)
            return;
        for (const QPointer<UIGestureRecognizer> &recognizer : m_touch->recognizers) {
            if (recognizer)
                recognizer->touchFailed();
        }
        m_touch.reset();
    }

    std::optional<Touch> m_touch;
};

UIGestureRecognizer::~UIGestureRecognizer() = default;

UIView *UIGestureRecognizer::view() const
{
    if (m_view)
        return m_view;
    for (const QPointer<UIView> &view : m_views) {
        if (view)
            return view;
    }
    return nullptr;
}

void UIGestureRecognizer::addTarget(Target target, const QObject *owner)
{
    m_targets.push_back({std::move(target), owner, owner != nullptr});
}

void UIGestureRecognizer::attach(UIView *view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.emplace_back(view);
    TouchRouter::install();
}

void UIGestureRecognizer::detach(UIView *view)
{
    const auto found = std::find(m_views.begin(), m_views.end(), view);
    if (found == m_views.end())
        return;
    m_views.erase(found);
    if (m_view == view)
        m_view = nullptr;
}

void UIGestureRecognizer::simulateRecognized(const QPointF &location)
{
    m_location = location;
    recognize();
}

void UIGestureRecognizer::touchBegan(UIView *view, const QPointF &global)
{
    m_view = view;
    m_pressGlobal = global;
    m_moved = false;
}

void UIGestureRecognizer::touchMoved(const QPointF &global)
{
    // A touch that moved further than a finger wobbles is a pan, not a tap.
    const QPointF moved = global - m_pressGlobal;
    m_moved = m_moved || std::abs(moved.x()) > allowableMovement || std::abs(moved.y()) > allowableMovement;
}

bool UIGestureRecognizer::touchEnded(const QPointF &global, quint64 timestamp)
{
    touchMoved(global);
    const QPointF position = m_view ? QPointF(m_view->mapFromGlobal(global)) : QPointF();
    if (!m_enabled || !m_view || m_moved || !QRectF(m_view->rect()).contains(position)) {
        touchFailed();
        return false;
    }
    m_count = (m_count > 0 && timestamp - m_lastRelease <= 350) ? m_count + 1 : 1;
    m_lastRelease = timestamp;
    m_location = position;
    if (m_count < m_taps)
        return false;
    m_count = 0;
    return true;
}

void UIGestureRecognizer::touchFailed()
{
    m_count = 0;
}

void UIGestureRecognizer::recognize()
{
    if (!m_enabled)
        return;
    trace(QStringLiteral("gesture"), QStringLiteral("recognized"));
    m_state = State::ended;
    // A target may add or remove targets: run the ones there were when the gesture ended. One may also
    // remove the recognizer from its view, its last holder: the others then hear nothing.
    const auto targets = m_targets;
    const QPointer<UIGestureRecognizer> alive(this);
    for (const Entry &entry : targets) {
        if (!alive)
            return;
        if (entry.target && !(entry.hasOwner && !entry.owner))
            entry.target(*this);
    }
    if (alive)
        m_state = State::possible;
}

} // namespace velmorant::platform::uik
