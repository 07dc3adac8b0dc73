#include "ui_gesture_recognizer.h"

#include "trace.h"
#include "ui_scroll_view.h"
#include "ui_text_view.h"

#include <QMouseEvent>
#include <QTextEdit>

namespace velmorant::platform::uik {

namespace {

// Where a view's touches arrive: a text view's go to the editor inside it.
QWidget *touchSurfaceOf(UIView *view)
{
    if (auto *text = qobject_cast<UITextView *>(view))
        return text->editor()->viewport();
    return view;
}

} // namespace

UIGestureRecognizer::~UIGestureRecognizer()
{
    for (const QPointer<UIView> &view : m_views) {
        if (view)
            touchSurfaceOf(view)->removeEventFilter(this);
    }
}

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
    touchSurfaceOf(view)->installEventFilter(this);
}

void UIGestureRecognizer::detach(UIView *view)
{
    const auto found = std::find(m_views.begin(), m_views.end(), view);
    if (found == m_views.end())
        return;
    touchSurfaceOf(view)->removeEventFilter(this);
    m_views.erase(found);
    if (m_view == view)
        m_view = nullptr;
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
    if (!m_enabled)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto touched
            = std::find_if(m_views.begin(), m_views.end(), [watched](const QPointer<UIView> &view) {
                  return view && touchSurfaceOf(view) == watched;
              });
        if (touched == m_views.end())
            return false;
        // A text view that is being edited takes its own touches, to place the caret or select.
        if (auto *text = qobject_cast<UITextView *>(touched->data()); text && text->isFirstResponder())
            return false;
        m_view = *touched;
        const auto *surface = static_cast<QWidget *>(watched);
        m_pressPosition = surface->mapTo(m_view, static_cast<QMouseEvent *>(event)->position());
        // A scroll view takes the press as well, to pan its content (a photo tile pans and taps). Any
        // other view has the press taken here, which makes the release come here too.
        if (qobject_cast<UIScrollView *>(watched))
            return false;
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (!m_view || watched != touchSurfaceOf(m_view))
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF position = static_cast<QWidget *>(watched)->mapTo(m_view, mouse->position());
        if (!m_view->rect().contains(position.toPoint()))
            return false;
        // A touch that moved further than a finger wobbles was a pan, not a tap.
        const QPointF moved = position - m_pressPosition;
        if (std::abs(moved.x()) > allowableMovement || std::abs(moved.y()) > allowableMovement) {
            m_count = 0;
            return false;
        }
        const quint64 now = mouse->timestamp();
        m_count = (m_count > 0 && now - m_lastRelease <= 350) ? m_count + 1 : 1;
        m_lastRelease = now;
        m_location = position;
        if (m_count >= m_taps) {
            m_count = 0;
            recognize();
        }
        return false;
    }
    return false;
}

} // namespace velmorant::platform::uik
