/*
 * Prefetches a list of addresses through the image manager with at most the configured number of
 * loads in flight. Each prefetch lives in a shared Run held by its load completions, so it
 * outlives a cancelled or destroyed prefetcher. Each completion counts its load and starts the
 * next address, and the Run's completion fires once loaded plus skipped equals the list's length.
 */
#include "image_prefetcher.h"

#include "image_manager.h"

namespace velmorant::platform {

struct ImagePrefetcher::Run
{
    QList<QUrl> urls;
    qsizetype next = 0;
    int finished = 0;
    int skipped = 0;
    bool cancelled = false;
    QList<std::shared_ptr<ImageLoadOperation>> inFlight;
    Completion completion;

    bool isDone() const { return finished + skipped == urls.size(); }
    void end()
    {
        // Taking the completion out with exchange makes any later end() do nothing.
        if (auto take = std::exchange(completion, nullptr))
            take(finished, skipped);
    }
};

ImagePrefetcher::ImagePrefetcher(ImageManager &manager, int maxConcurrentLoads)
    : m_manager(manager)
    , m_maxConcurrentLoads(qMax(1, maxConcurrentLoads))
{
}

ImagePrefetcher::~ImagePrefetcher()
{
    cancelPrefetching();
}

void ImagePrefetcher::prefetchURLs(const QList<QUrl> &urls, Completion completion)
{
    cancelPrefetching();
    auto run = std::make_shared<Run>();
    run->urls = urls;
    run->completion = std::move(completion);
    m_run = run;
    // An empty list completes at once with counts 0 and 0.
    if (run->isDone()) {
        run->end();
        return;
    }
    for (int i = 0; i < m_maxConcurrentLoads; ++i)
        startNext(run);
}

void ImagePrefetcher::cancelPrefetching()
{
    const std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    if (!run)
        return;
    run->cancelled = true;
    // Addresses never started count as skipped: with 10 addresses, next at 4, 1 finished and 3 in
    // flight, skipped grows by 6, and the 3 cancelled completions bring the total to 10.
    run->skipped += int(run->urls.size() - run->next);
    run->next = run->urls.size();
    // Each cancelled load counts itself as skipped when its completion runs.
    const auto inFlight = run->inFlight;
    // A copy is walked because each completion removes its operation from inFlight.
    for (const auto &operation : inFlight)
        operation->cancel();
    if (run->isDone())
        run->end();
}

void ImagePrefetcher::startNext(const std::shared_ptr<Run> &run)
{
    if (run->cancelled || run->next >= run->urls.size())
        return;
    const QUrl url = run->urls.at(run->next++);
    // The completion needs the operation that loadImageWithURL returns, so it reads it through a
    // shared slot that is filled once the call returns.
    auto slot = std::make_shared<std::shared_ptr<ImageLoadOperation>>();
    *slot = m_manager.loadImageWithURL(
        url, 0, [this, run, slot](std::optional<Image> image, QByteArray, OptionalError) {
            run->inFlight.removeOne(*slot);
            if (image)
                ++run->finished;
            else
                ++run->skipped;
            if (run->isDone())
                run->end();
            else if (!run->cancelled) // a cancelled run may have outlived its prefetcher
                startNext(run);
        });
    run->inFlight.append(*slot);
}

} // namespace velmorant::platform
