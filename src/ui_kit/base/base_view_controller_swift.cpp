/*
 * Runs the newer root screen's view events. Each lifecycle override calls the base class first,
 * the did-appear and did-disappear overrides then report to ViewControllerManager, and each ends
 * by running the closures registered for its event. The closure map is created on first
 * registration. Content-loaded is logged once per instance under "v_" plus the view event name
 * plus "Loaded".
 */
#include "base_view_controller_swift.h"

#include "core/statistics/statistics_helper_swift.h"
#include "ui_kit/tracking/view_controller_manager.h"

namespace velmorant {

void BaseViewControllerSwift::addClosure(ViewRelatedEvent event, Closure closure)
{
    // The map stays absent until something registers, so screens without closures carry none.
    if (!m_closures)
        m_closures.emplace();
    (*m_closures)[event].push_back(std::move(closure));
}

void BaseViewControllerSwift::runClosures(ViewRelatedEvent event)
{
    if (!m_closures)
        return;
    auto it = m_closures->find(event);
    if (it == m_closures->end() || it->second.empty())
        return;
    // A closure may register further closures (or drop the last reference to this screen): run a copy.
    const std::vector<Closure> closures = it->second;
    // Keeps this screen alive until the loop ends, when it is shared-owned, since a closure may
    // release the last outside reference.
    auto keep = weak_from_this().lock();
    for (const Closure &closure : closures) {
        if (closure)
            closure();
    }
}

std::optional<QString> BaseViewControllerSwift::getViewEventName()
{
    // Looked up by the class name rather than by this instance.
    return ViewControllerManager::getViewEventNameForType(className());
}

std::optional<QString> BaseViewControllerSwift::getContentLoadedEventName()
{
    // Asked through the protocol, so that a subclass's own name counts.
    BaseViewControllerProtocol &self = *this;
    if (!self.responds(Operation::getViewEventName))
        return std::nullopt;
    const std::optional<QString> name = self.getViewEventName();
    if (!name)
        return std::nullopt;
    return *name + QStringLiteral("Loaded");
}

void BaseViewControllerSwift::viewDidAppearExtendedWithStatus(qint64)
{
    runClosures(ViewRelatedEvent::viewDidAppearExtended);
}

void BaseViewControllerSwift::viewDidDisappearExtendedWithStatus(qint64)
{
    runClosures(ViewRelatedEvent::viewDidDisappearExtended);
}

void BaseViewControllerSwift::viewDidLoad()
{
    UIViewController::viewDidLoad();
    runClosures(ViewRelatedEvent::viewDidLoad);
}

void BaseViewControllerSwift::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    runClosures(ViewRelatedEvent::viewWillAppear);
}

void BaseViewControllerSwift::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    ViewControllerManager::appear(shared_from_this(), ScreenStatus::real);
    runClosures(ViewRelatedEvent::viewDidAppear);
}

void BaseViewControllerSwift::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    runClosures(ViewRelatedEvent::viewWillDisappear);
}

void BaseViewControllerSwift::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    ViewControllerManager::disappear(shared_from_this(), ScreenStatus::real);
    runClosures(ViewRelatedEvent::viewDidDisappear);
}

void BaseViewControllerSwift::reportContentLoaded(const std::optional<QVariantMap> &parameters)
{
    // Uses the virtual isContentLoaded and setIsContentLoaded, so a subclass that overrides them
    // decides whether the report can repeat.
    if (isContentLoaded())
        return;
    setIsContentLoaded(true);
    // When no name exists nothing is logged, but the flag is already set, so a later call logs
    // nothing either.
    if (const std::optional<QString> name = getContentLoadedEventName())
        StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(QStringLiteral("v_") + *name), false,
                                   parameters);
}

} // namespace velmorant
