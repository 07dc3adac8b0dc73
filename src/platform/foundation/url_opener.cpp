/*
 * Keeps the process-wide opener behind a mutex. sharedPointer creates the Qt-backed opener on
 * first use, and install swaps in another opener and hands back the previous one.
 */
#include "url_opener.h"

#include "platform/dispatch/scheduler.h"
#include "qt_url_opener.h"

#include <mutex>

namespace velmorant::platform {

namespace {
std::mutex g_openerMutex;
std::shared_ptr<UrlOpener> g_opener;
} // namespace

std::shared_ptr<UrlOpener> UrlOpener::sharedPointer()
{
    std::lock_guard lock(g_openerMutex);
    if (!g_opener)
        g_opener = std::make_shared<QtUrlOpener>();
    return g_opener;
}

void UrlOpener::openUrlReporting(const QUrl &url, Outcome outcome)
{
    openUrl(url);
    // The default opener cannot tell what happened, so it answers true, posted to the main queue
    // so that it never runs inside this call.
    if (outcome)
        MainQueue::async([outcome = std::move(outcome)] { outcome(true); });
}

UrlOpener &UrlOpener::shared()
{
    return *sharedPointer();
}

std::shared_ptr<UrlOpener> UrlOpener::install(std::shared_ptr<UrlOpener> opener)
{
    std::lock_guard lock(g_openerMutex);
    std::swap(g_opener, opener);
    return opener;
}

} // namespace velmorant::platform
