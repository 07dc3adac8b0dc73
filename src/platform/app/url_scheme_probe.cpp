/*
 * Gives the URL scheme probe its process-wide instance through a slot that defaults to the
 * background probe, and implements that probe. The background probe captures the opener and
 * scheduler that are current at the call and checks every URL in order on a background thread. It
 * then posts the list of answers back through the captured scheduler.
 */
#include "url_scheme_probe.h"

#include "platform/analytics/service_slot.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/url_opener.h"

namespace velmorant::platform {

namespace {
ServiceSlot<UrlSchemeProbe, BackgroundUrlSchemeProbe> &probeSlot()
{
    static ServiceSlot<UrlSchemeProbe, BackgroundUrlSchemeProbe> instance;
    return instance;
}
} // namespace

UrlSchemeProbe &UrlSchemeProbe::shared()
{
    return *sharedPointer();
}

std::shared_ptr<UrlSchemeProbe> UrlSchemeProbe::sharedPointer()
{
    return probeSlot().get();
}

std::shared_ptr<UrlSchemeProbe> UrlSchemeProbe::install(std::shared_ptr<UrlSchemeProbe> probe)
{
    return probeSlot().exchange(std::move(probe));
}

void BackgroundUrlSchemeProbe::canOpenUrls(const QList<QUrl> &urls, Completion completion)
{
    // The answer goes to the main queue of the caller's time, even if another scheduler is installed
    // meanwhile.
    DispatchQueue::runInBackground([opener = UrlOpener::sharedPointer(),
                                    scheduler = Scheduler::sharedPointer(), urls,
                                    completion = std::move(completion)]() mutable {
        QList<bool> answers;
        answers.reserve(urls.size());
        // Each URL gets exactly one answer at its own index, duplicates included, so
        // answers.size() equals urls.size().
        for (const QUrl &url : urls)
            answers.append(opener->canOpenUrl(url));
        scheduler->post([completion = std::move(completion), answers = std::move(answers)] {
            // An empty completion is allowed; the answers are then dropped.
            if (completion)
                completion(answers);
        });
    });
}

} // namespace velmorant::platform
