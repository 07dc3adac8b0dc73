#include "group_refresh.h"

namespace velmorant {

GroupRefresh &GroupRefresh::shared()
{
    static GroupRefresh instance;
    return instance;
}

bool GroupRefresh::run(RowId referenceProfile, Start start, Completion completion)
{
    if (const auto running = m_waiting.find(referenceProfile); running != m_waiting.end()) {
        running->append(std::move(completion));
        return false;
    }
    m_waiting.insert(referenceProfile, {std::move(completion)});
    start([this, referenceProfile](platform::OptionalError error, bool isFatal) {
        const QList<Completion> waiting = m_waiting.take(referenceProfile);
        for (const Completion &waiter : waiting) {
            if (waiter)
                waiter(error, isFatal);
        }
    });
    return true;
}

bool GroupRefresh::isRunning(RowId referenceProfile) const
{
    return m_waiting.contains(referenceProfile);
}

} // namespace velmorant
