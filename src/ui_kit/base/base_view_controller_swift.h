#pragma once

#include "base_view_controller_protocol.h"
#include "platform/qtuikit/ui_view_controller.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace velmorant {

/// The root of the newer screens: what the older root does, plus closures that shared behaviour hooks
/// into a screen's view events without subclassing it.
class BaseViewControllerSwift : public platform::uik::UIViewController, public BaseViewControllerProtocol
{
public:
    UIK_CLASS_NAME("BaseViewControllerSwift")

    enum class ViewRelatedEvent {
        viewDidLoad,
        viewWillAppear,
        viewDidAppear,
        viewDidAppearExtended,
        viewWillDisappear,
        viewDidDisappear,
        viewDidDisappearExtended,
    };
    using Closure = std::function<void()>;
    using ClosureMap = std::map<ViewRelatedEvent, std::vector<Closure>>;

    virtual bool isContentLoaded() const { return m_contentLoaded; }
    virtual void setIsContentLoaded(bool loaded) { m_contentLoaded = loaded; }
    /// None until the first registration.
    const std::optional<ClosureMap> &viewRelatedEventsClosures() const { return m_closures; }

    /// Appends the closure to the event's list; it runs at every such event, after those added before it.
    void addClosure(ViewRelatedEvent event, Closure closure);
    /// Runs the closures of the event once each, in order of registration. Closures added while they
    /// run wait for the next event.
    void runClosures(ViewRelatedEvent event);

    bool responds(Operation) const override { return true; }
    std::optional<QString> getViewEventName() override;
    std::optional<QString> getContentLoadedEventName() override;
    std::optional<QVariantMap> getViewEventParameters() override { return std::nullopt; }
    void viewDidAppearExtendedWithStatus(qint64 status) override;
    void viewDidDisappearExtendedWithStatus(qint64 status) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    /// The newer screens' own content-loaded report, made the first time a screen shows its data: logs
    /// "v_" and the content-loaded name with the parameters, once per instance.
    void reportContentLoaded(const std::optional<QVariantMap> &parameters);

private:
    bool m_contentLoaded = false;
    std::optional<ClosureMap> m_closures;
};

} // namespace velmorant
