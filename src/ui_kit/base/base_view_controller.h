#pragma once

#include "base_view_controller_protocol.h"
#include "platform/qtuikit/ui_view_controller.h"

namespace velmorant {

/// The root of the older screens: reports its real appear and disappear to the screen tracker and its
/// content-loaded event once per instance.
class BaseViewController : public platform::uik::UIViewController, public BaseViewControllerProtocol
{
public:
    UIK_CLASS_NAME("BaseViewController")

    bool isContentLoaded() const { return m_contentLoaded; }

    bool responds(Operation) const override { return true; }
    std::optional<QString> getViewEventName() override;
    std::optional<QString> getContentLoadedEventName() override;
    std::optional<QVariantMap> getViewEventParameters() override { return std::nullopt; }
    void viewDidAppearExtendedWithStatus(qint64) override { }
    void viewDidDisappearExtendedWithStatus(qint64) override { }

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    /// Logs the content-loaded event the first time; false when this screen already did, otherwise whether
    /// this was the first such event ever on this installation.
    bool contentLoadedWithEventParamters(const std::optional<QVariantMap> &parameters);

private:
    bool m_contentLoaded = false;
};

} // namespace velmorant
