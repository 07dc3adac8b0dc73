#pragma once

#include "platform/qtuikit/ui_view_controller.h"
#include "platform/qtuikit/ui_window.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant {

namespace uik = platform::uik;

/// How the presenter shows one entry.
struct PopupEntryAttributes
{
    QString name;
    /// The panel's size; the presenter keeps it within `maxSize`, centred on the screen.
    QSizeF size;
    QSizeF maxSize;
    /// Shown until dismissed when none.
    std::optional<double> displaySeconds;
    bool rotatesWithDevice = false;
    /// Touches outside the panel reach nothing behind it and do not close it.
    bool absorbsTouchesOutside = true;
    QColor panelBackground = Qt::white;
    /// Black at this alpha behind the panel; none: a dark blur of everything behind.
    std::optional<qreal> dimAlpha;
    double entranceSeconds = 0.3;
    double exitSeconds = 0.3;
    /// When a newer entry takes its place: shrinks to this scale while fading out, over `exitSeconds`.
    qreal replacedScale = 0.7;

    /// One line for the trace: the name and every attribute.
    QString describe() const;
};

enum class PopupDisappearReason { dismissed, replaced };

/// Shows one view controller at a time as a centred floating panel in a window of its own, a layer above the
/// app's screens inside the app's window, over a dimmed or blurred copy of everything behind. A new entry
/// takes the place of the one on display, which leaves shrinking and fading. Each entry's handler runs once
/// it has left the screen, with the reason. Main thread only.
class PopupPresenter
{
public:
    using DisappearHandler = std::function<void(PopupDisappearReason)>;

    static PopupPresenter &shared();

    /// Displays the content, replacing the entry on display. A content the presenter holds already (on
    /// display or on its way out) is refused: false, and nothing changes.
    bool display(const std::shared_ptr<uik::UIViewController> &content,
                 const PopupEntryAttributes &attributes, DisappearHandler onDisappear);
    /// Dismisses the entry on display when it is `content`; false, and nothing happens, otherwise.
    bool dismiss(const uik::UIViewController *content);

    std::shared_ptr<uik::UIViewController> displayedContent() const;
    /// Whether the content is on display or on its way out; its view is in a panel of the presenter's
    /// until its handler has run.
    bool holds(const uik::UIViewController *content) const;
    std::optional<PopupEntryAttributes> displayedAttributes() const;
    /// Entries on their way out, whose handlers have not run yet.
    std::size_t leavingCount() const { return m_leaving.size(); }

    /// The presenter's window (none while nothing is shown) and the container screen that holds the entries.
    uik::UIWindow *window() const { return m_window; }
    std::shared_ptr<uik::UIViewController> container() const { return m_container; }

    /// Runs `then` once nothing is on display or leaving: right after the last entry has left and its handler
    /// has run, or on a later turn when that is so already. Waiters run one by one, in order, for as long as
    /// the presenter stays idle; the others wait for the next time.
    void whenIdle(std::function<void()> then);

    /// Ends every entry at once, without handlers, and closes the window (tests, quitting). Idle waiters are
    /// dropped.
    void reset();

private:
    struct Entry
    {
        std::shared_ptr<uik::UIViewController> content;
        PopupEntryAttributes attributes;
        DisappearHandler onDisappear;
        QPointer<uik::UIView> panel;
    };

    PopupPresenter();
    void ensureWindow(const PopupEntryAttributes &attributes);
    void leave(std::shared_ptr<Entry> entry, PopupDisappearReason reason);
    void closeWindowIfIdle();
    bool isIdle() const { return !m_displayed && m_leaving.empty(); }
    void runIdleWaiters();

    std::shared_ptr<Entry> m_displayed;
    std::vector<std::shared_ptr<Entry>> m_leaving;
    std::vector<std::function<void()>> m_idleWaiters;
    std::shared_ptr<uik::UIViewController> m_container;
    QPointer<uik::UIWindow> m_window;
};

/// The app's main window, the desktop window that holds the presenter's window as a layer.
uik::UIWindow *appMainWindow();

} // namespace velmorant
