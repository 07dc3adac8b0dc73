#pragma once

#include <memory>
#include <mutex>

namespace velmorant::platform {

/// The process-wide instance of a service: made on first use unless one was installed; swapping is safe
/// from any thread, and a caller holding the previous instance keeps it alive.
template<typename Service, typename Default> class ServiceSlot
{
public:
    std::shared_ptr<Service> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_service)
            m_service = std::make_shared<Default>();
        return m_service;
    }

    std::shared_ptr<Service> exchange(std::shared_ptr<Service> service)
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_service, service);
        return service;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<Service> m_service;
};

} // namespace velmorant::platform
