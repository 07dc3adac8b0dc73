/*
 * Gives the notification centre its process-wide instance and its delegate storage. shared(),
 * sharedPointer() and install() all go through one function-local slot, whose type names the
 * stored-choice centre as its default. The delegate is held weakly and only read or replaced under
 * the centre's mutex.
 */
#include "notification_center.h"

#include "platform/analytics/service_slot.h"
#include "stored_choice_notification_center.h"

namespace velmorant::platform {

namespace {
ServiceSlot<NotificationCenter, StoredChoiceNotificationCenter> &centerSlot()
{
    static ServiceSlot<NotificationCenter, StoredChoiceNotificationCenter> instance;
    return instance;
}
} // namespace

// The base ignores the switch; a subclass that keeps the choice itself overrides this.
void NotificationCenter::setEnabledInSettings(bool)
{
}

void NotificationCenter::setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<NotificationCenterDelegate> NotificationCenter::delegate() const
{
    std::lock_guard lock(m_mutex);
    // lock() gives null once the delegate's owners have released it, so callers must check the
    // result.
    return m_delegate.lock();
}

NotificationCenter &NotificationCenter::shared()
{
    return *sharedPointer();
}

std::shared_ptr<NotificationCenter> NotificationCenter::sharedPointer()
{
    return centerSlot().get();
}

std::shared_ptr<NotificationCenter> NotificationCenter::install(std::shared_ptr<NotificationCenter> center)
{
    return centerSlot().exchange(std::move(center));
}

} // namespace velmorant::platform
