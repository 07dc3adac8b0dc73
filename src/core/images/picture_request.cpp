/*
 * Loads the picture a view shows through a caller-supplied start function and hands the result to
 * the stored completion. Each ask bumps a generation number that its completion captures, so
 * answers from loads that were replaced, reset or outlived by the requester are dropped. A
 * cancellation answer marks the picture not loaded and repaints the view, and the paint filter
 * then asks again.
 */
#include "picture_request.h"

#include "platform/foundation/network_error.h"

#include <QEvent>

namespace velmorant {

namespace {
// True only for a URL-domain cancellation; an empty error counts as no cancellation.
bool isCancellation(const platform::OptionalError &error)
{
    return error && error->domain == platform::UrlErrorDomain && error->code == platform::UrlError::Cancelled;
}
} // namespace

PictureRequest::PictureRequest(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
}

PictureRequest::~PictureRequest()
{
    reset();
}

PictureRequest::Start PictureRequest::uncancellable(std::function<void(Completion completion)> load)
{
    return [load = std::move(load)](Completion completion) {
        load(std::move(completion));
        // An empty cancel, so `load` and `reset` have nothing to call for it.
        return std::function<void()>();
    };
}

void PictureRequest::load(Start start, Completion completion)
{
    // The earlier load goes only once the new one is asked: a load of the same picture then carries on.
    std::function<void()> earlier = std::exchange(m_cancel, nullptr);
    m_start = std::move(start);
    m_completion = std::move(completion);
    ask();
    if (earlier)
        earlier();
}

void PictureRequest::reset()
{
    // Any completion still pending carries the old generation and returns early.
    ++m_generation;
    m_state = State::idle;
    m_start = nullptr;
    m_completion = nullptr;
    if (std::function<void()> cancel = std::exchange(m_cancel, nullptr))
        cancel();
}

void PictureRequest::ask()
{
    m_state = State::loading;
    // The completion compares against this number, so only the answer to the latest ask gets
    // through.
    const quint64 generation = ++m_generation;
    m_cancel = m_start([self = QPointer(this), generation](std::optional<platform::Image> image,
                                                           platform::OptionalError error) {
        if (!self || self->m_generation != generation)
            return;
        // The load has ended, so a later load or reset must not cancel it.
        self->m_cancel = nullptr;
        if (isCancellation(error)) {
            self->m_state = State::notLoaded;
            if (self->m_view)
                self->m_view->update();
            return;
        }
        self->m_state = State::idle;
        // A copy: the completion may ask for another picture, which replaces it.
        if (const Completion completion = self->m_completion)
            completion(std::move(image), std::move(error));
    });
}

bool PictureRequest::eventFilter(QObject *watched, QEvent *event)
{
    // `m_start` is checked because a reset clears it, and then nothing is asked.
    if (watched == m_view && event->type() == QEvent::Paint && m_state == State::notLoaded && m_start)
        ask();
    // Never consumes the paint, so the view still draws.
    return false;
}

} // namespace velmorant
