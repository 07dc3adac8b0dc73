#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace velmorant {

/// The picture a view loads to show. A download cancelled from elsewhere (a list that reloads cancels
/// every running download) leaves the picture not loaded, not failed: the view asks for it again the next
/// time it is drawn, which is at once while it is on view, or when it comes back on view. A view that is
/// never drawn again (a row scrolled away, a screen gone) asks for nothing. Main thread only.
class PictureRequest final : public QObject
{
public:
    using Completion
        = std::function<void(std::optional<platform::Image> image, platform::OptionalError error)>;
    /// Starts a load that ends in the completion once, never before it returns, and answers how to cancel
    /// it (nothing when it cannot be).
    using Start = std::function<std::function<void()>(Completion completion)>;

    /// A start for a load that cannot be cancelled: its answer, when outdated, is dropped.
    static Start uncancellable(std::function<void(Completion completion)> load);

    /// Watches the drawing of the view that shows the picture, and goes with it.
    explicit PictureRequest(QWidget *view);
    ~PictureRequest() override;

    /// Asks through `start` in place of what was asked before; the completion gets the picture or the
    /// failure, never a cancellation.
    void load(Start start, Completion completion);
    /// Cancels and forgets what was asked: the view no longer shows that picture.
    void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { idle, loading, notLoaded };
    void ask();

    QPointer<QWidget> m_view;
    Start m_start;
    Completion m_completion;
    std::function<void()> m_cancel;
    State m_state = State::idle;
    quint64 m_generation = 0;
};

} // namespace velmorant
