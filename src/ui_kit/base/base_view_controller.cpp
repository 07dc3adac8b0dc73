/*
 * Forwards the older root screen's tracking to ViewControllerManager: names are looked up for this
 * instance, real appear and disappear go out after the base class has run, and content-loaded is
 * reported at most once.
 */
#include "base_view_controller.h"

#include "ui_kit/tracking/view_controller_manager.h"

namespace velmorant {

std::optional<QString> BaseViewController::getViewEventName()
{
    return ViewControllerManager::getViewEventName(*this);
}

std::optional<QString> BaseViewController::getContentLoadedEventName()
{
    return ViewControllerManager::getContentLoadedEventName(*this);
}

void BaseViewController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    ViewControllerManager::viewDidAppear(shared_from_this(), ScreenStatus::real);
}

void BaseViewController::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    ViewControllerManager::viewDidDisappear(shared_from_this(), ScreenStatus::real);
}

bool BaseViewController::contentLoadedWithEventParamters(const std::optional<QVariantMap> &parameters)
{
    if (m_contentLoaded)
        return false;
    // Set before the manager is called, so a repeat call returns false whatever the first report
    // returned.
    m_contentLoaded = true;
    return ViewControllerManager::contentLoaded(*this, parameters);
}

} // namespace velmorant
