#pragma once

#include "ui_control.h"
#include "ui_view_controller.h"

#include <QPointer>
#include <functional>
#include <vector>

namespace velmorant::platform::uik {

/// One button of an alert or action sheet.
class UIAlertAction
{
public:
    enum class Style { defaultStyle, cancel, destructive };
    using Handler = std::function<void(UIAlertAction &)>;

    UIAlertAction(QString title, Style style, Handler handler = {})
        : m_title(std::move(title))
        , m_style(style)
        , m_handler(std::move(handler))
    {
    }
    const QString &title() const { return m_title; }
    Style style() const { return m_style; }
    const Handler &handler() const { return m_handler; }

private:
    QString m_title;
    Style m_style;
    Handler m_handler;
};

/// The system's alert (centred, buttons under the message) and action sheet (buttons from the bottom
/// edge; on the pad a popover from its anchor). A tapped action first dismisses the controller, then runs
/// its handler. Presented over the presenter's screen without covering it.
class UIAlertController : public UIViewController
{
public:
    UIK_CLASS_NAME("UIAlertController")

    enum class Style { actionSheet, alert };

    UIAlertController(std::optional<QString> title, std::optional<QString> message, Style style);

    const std::optional<QString> &title() const { return m_title; }
    const std::optional<QString> &message() const { return m_message; }
    Style preferredStyle() const { return m_style; }

    void addAction(std::shared_ptr<UIAlertAction> action);
    const std::vector<std::shared_ptr<UIAlertAction>> &actions() const { return m_actions; }
    std::shared_ptr<UIAlertAction> preferredAction() const { return m_preferred; }
    /// Must be one of the actions.
    void setPreferredAction(const std::shared_ptr<UIAlertAction> &action) { m_preferred = action; }

    /// Where an action sheet points on the pad: a rectangle in a view's coordinates.
    void setSourceView(UIView *view, const QRectF &rect);

    /// What a tap on the action's button does; false when no action has that title.
    bool tapAction(const QString &title);

    /// Escape runs the cancel action, Return the preferred one; an only action answers both.
    bool isDialog() const override { return true; }

protected:
    void loadView() override;

private:
    void run(const std::shared_ptr<UIAlertAction> &action);

    std::optional<QString> m_title;
    std::optional<QString> m_message;
    Style m_style;
    std::vector<std::shared_ptr<UIAlertAction>> m_actions;
    std::shared_ptr<UIAlertAction> m_preferred;
    bool m_done = false;
};

} // namespace velmorant::platform::uik
