#pragma once

#include "modal_view_controller.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

/// The older dialog for a one-button message, an error or a loading text. Main thread only.
class AlertViewController : public ModalViewController
{
public:
    UIK_CLASS_NAME("AlertViewController")

    /// Which of the scene's two panels the dialog shows; chosen before its view loads.
    enum class Panel { alert, loading };

    static QString genericButtonTitle();
    /// A new dialog from "MainStoryboard"; none when it has no such scene.
    static std::shared_ptr<AlertViewController> instantiate();

    static std::shared_ptr<AlertViewController> showMessage(const QString &message, bool animated,
                                                            std::function<void()> completionHandler = {});
    static std::shared_ptr<AlertViewController> showMessage(const QString &message,
                                                            const std::optional<QString> &buttonTitle,
                                                            bool animated,
                                                            std::function<void()> completionHandler);
    static std::shared_ptr<AlertViewController>
    showMessage(const QString &message, const std::optional<QString> &buttonTitle, bool animated,
                bool dismissionAnimated, bool isCloseButtonHidden,
                const std::optional<QString> &viewEventName,
                const std::optional<QVariantMap> &viewEventParameters,
                std::function<void()> completionHandler, std::function<void()> dismissionCompletionHandler);

    static void showError(const platform::Error &error, const std::optional<QString> &source, bool animated,
                          std::function<void()> completionHandler = {});
    /// Counts the error and shows the title and the error text in one label; for a revoked login (code 89 or
    /// 401) closing it signs out instead of running the completion.
    static void showError(const platform::Error &error, const std::optional<QString> &source, bool animated,
                          const std::optional<QString> &title, const std::optional<QString> &buttonTitle,
                          std::function<void()> completionHandler);
    /// A dialog with the text and a spinner and no button; the caller dismisses it.
    static std::shared_ptr<AlertViewController> showLoadingWithMessage(const QString &message, bool animated);

    /// The button's action: dismisses the dialog, then runs the completion handler.
    void close();

    Panel panel() const { return m_panel; }
    void setPanel(Panel panel) { m_panel = panel; }
    uik::UILabel *alertMessageLabel() { return loaded().m_messageLabel; }
    uik::UIButton *alertButton() { return loaded().m_button; }
    uik::UILabel *loadingTextLabel() { return loaded().m_loadingLabel; }

    std::optional<QString> getViewEventName() override { return m_viewEventName; }
    std::optional<QVariantMap> getViewEventParameters() override { return m_viewEventParameters; }
    QString viewEventName() const { return m_viewEventName; }
    std::optional<QVariantMap> viewEventParamters() const { return m_viewEventParameters; }
    const std::function<void()> &alertCompletionHandler() const { return m_alertCompletionHandler; }
    bool dismissionAnimated() const { return m_dismissionAnimated; }

protected:
    void loadView() override;

private:
    AlertViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    void sizePanelToMessage();

    Panel m_panel = Panel::alert;
    uik::UILabel *m_messageLabel = nullptr;
    uik::UIButton *m_button = nullptr;
    uik::UILabel *m_loadingLabel = nullptr;
    QString m_viewEventName = QStringLiteral("alert");
    std::optional<QVariantMap> m_viewEventParameters;
    std::function<void()> m_alertCompletionHandler;
    bool m_dismissionAnimated = true;
};

} // namespace velmorant
