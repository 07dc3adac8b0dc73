#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>

namespace velmorant::platform {

class ImageManager;
class ImageLoadOperation;

/// Loads pictures ahead of need into the image manager's caches, a few at a time. Main thread only.
class ImagePrefetcher
{
public:
    /// Counts of one prefetch: pictures loaded, and those that failed or were cancelled.
    using Completion = std::function<void(int finishedCount, int skippedCount)>;

    explicit ImagePrefetcher(ImageManager &manager, int maxConcurrentLoads = 3);
    ~ImagePrefetcher();
    ImagePrefetcher(const ImagePrefetcher &) = delete;
    ImagePrefetcher &operator=(const ImagePrefetcher &) = delete;

    /// Replaces the running prefetch (which ends as cancelled) with these addresses; the completion runs
    /// once, when every address has been loaded or skipped.
    void prefetchURLs(const QList<QUrl> &urls, Completion completion = {});
    /// Stops the running prefetch: loads in flight are cancelled and the rest skipped.
    void cancelPrefetching();

private:
    struct Run;
    void startNext(const std::shared_ptr<Run> &run);

    ImageManager &m_manager;
    int m_maxConcurrentLoads;
    std::shared_ptr<Run> m_run;
};

} // namespace velmorant::platform
