#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace velmorant::platform {

/// Holds the process-wide instance of a backend service: the one installed, else a default made on first
/// use. Every backend service reaches its instance through one of these, so a hosted implementation can be
/// installed in place of the embedded one without the callers noticing.
template<class Service> class BackendServiceSlot
{
public:
    using Factory = std::function<std::shared_ptr<Service>()>;

    explicit BackendServiceSlot(Factory makeDefault)
        : m_makeDefault(std::move(makeDefault))
    {
    }

    std::shared_ptr<Service> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance)
            m_instance = m_makeDefault();
        return m_instance;
    }

    /// Installs a service (none goes back to the default on next use); returns the previous one.
    std::shared_ptr<Service> install(std::shared_ptr<Service> service)
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_instance, service);
        return service;
    }

private:
    std::mutex m_mutex;
    Factory m_makeDefault;
    std::shared_ptr<Service> m_instance;
};

} // namespace velmorant::platform
