#pragma once

#include "ui_kit/dialogs/modal_view_controller.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The app-update prompt at launch: forced while the app is older than the earliest compatible version
/// (no way to close it, so the launch stops there), otherwise shown twice for each newer version the
/// App Store reports. Main thread only.
class AppUpdateViewController : public ModalViewController
{
public:
    UIK_CLASS_NAME("AppUpdateViewController")

    static inline const QString versionKey = QStringLiteral("modalAppUpdateVersion");
    static inline const QString countKey = QStringLiteral("modalAppUpdateCount");

    /// Decides; the completion runs at once when nothing is shown, else once the prompt was closed.
    static void showWithCompletionHandler(std::function<void()> completion);
    /// Where the update button leads: the desktop has no App Store app, so the maker's download page.
    static QUrl downloadPageUrl();

    bool isForced() const { return m_isForced; }
    void setForced(bool forced) { m_isForced = forced; }
    void setCompletionHandler(std::function<void()> completion)
    {
        m_completionHandler = std::move(completion);
    }

    /// The update button.
    void update();
    /// Closes the prompt, then runs the completion.
    void close();

    uik::UILabel *textLabel()
    {
        loadViewIfNeeded();
        return m_textLabel;
    }
    uik::UIButton *updateButton()
    {
        loadViewIfNeeded();
        return m_updateButton;
    }

    std::optional<QVariantMap> getViewEventParameters() override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    bool m_isForced = false;
    std::function<void()> m_completionHandler;
    uik::UILabel *m_textLabel = nullptr;
    uik::UIButton *m_updateButton = nullptr;
};

} // namespace velmorant
