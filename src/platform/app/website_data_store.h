#pragma once

#include "platform/dispatch/scheduler.h"

#include <memory>

namespace velmorant::platform {

/// The data that web content leaves behind (cookies, local storage, caches of web views).
class WebsiteDataStore
{
public:
    virtual ~WebsiteDataStore() = default;

    /// Removes all of it; the completion runs once that is done.
    virtual void removeAllWebsiteData(Task completion) = 0;

    /// The store the app uses: the desktop one unless another was installed.
    static WebsiteDataStore &shared();
    static std::shared_ptr<WebsiteDataStore> sharedPointer();
    static std::shared_ptr<WebsiteDataStore> install(std::shared_ptr<WebsiteDataStore> store);
};

/// The desktop app shows no web content, so it has no website data: removal reports completion at once.
class EmptyWebsiteDataStore final : public WebsiteDataStore
{
public:
    void removeAllWebsiteData(Task completion) override;
};

} // namespace velmorant::platform
