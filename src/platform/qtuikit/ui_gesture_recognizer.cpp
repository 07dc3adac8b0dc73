#include "ui_gesture_recognizer.h"

#include "trace.h"
#include "ui_scroll_view.h"

#include <QMouseEvent>

namespace velmorant::platform::uik {

UIGestureRecognizer::~UIGestureRecognizer()
{
    if (m_view)
        m_view->removeEventFilter(this);
}

void UIGestureRecognizer::addTarget(Target target, const QObject *owner)
{
    m_targets.push_back({std::move(target), owner, owner != nullptr});
}

void UIGestureRecognizer::attach(UIView *view)
{
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (view)
        view->installEventFilter(this);
}

void UIGestureRecognizer::simulateRecognized(const QPointF &location)
{
    m_location = location;
    recognize();
}

void UIGestureRecognizer::recognize()
{
    if (!m_enabled)
        return;
    trace(QStringLiteral("gesture"), QStringLiteral("recognized"));
    m_state = State::ended;
    // A target may add or remove targets: run the ones there were when the gesture ended.
    const auto targets = m_targets;
    for (const Entry &entry : targets) {
        if (entry.hasOwner && !entry.owner)
            continue;
        if (entry.target)
            entry.target(*this);
    }
    m_state = State::possible;
}

bool UIGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || !m_enabled)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressPosition = static_cast<QMouseEvent *>(event)->position();
        // A scroll view takes the press as well, to pan its content (a photo tile pans and taps). Any
        // other view has the press taken here, which makes the release come here too.
        if (qobject_cast<UIScrollView *>(m_view))
            return false;
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_view->rect().contains(mouse->position().toPoint()))
            return false;
        // A touch that moved further than a finger wobbles was a pan, not a tap.
        const QPointF moved = mouse->position() - m_pressPosition;
        if (std::abs(moved.x()) > allowableMovement || std::abs(moved.y()) > allowableMovement) {
            m_count = 0;
            return false;
        }
        const quint64 now = mouse->timestamp();
        m_count = (m_count > 0 && now - m_lastRelease <= 350) ? m_count + 1 : 1;
        m_lastRelease = now;
        m_location = mouse->position();
        if (m_count >= m_taps) {
            m_count = 0;
            recognize();
        }
        return false;
    }
    return false;
}

} // namespace velmorant::platform::uik
