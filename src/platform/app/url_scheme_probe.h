#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>

namespace velmorant::platform {

/// Asks whether the system can open URLs (other apps' schemes) without making the caller wait: a batch of
/// questions (one per app of the catalogue at each session start) runs off the main thread.
class UrlSchemeProbe
{
public:
    /// One answer per URL, in the order asked.
    using Completion = std::function<void(QList<bool> canOpen)>;

    virtual ~UrlSchemeProbe() = default;

    /// Returns at once; the completion runs once, on a later turn of the main queue.
    virtual void canOpenUrls(const QList<QUrl> &urls, Completion completion) = 0;

    /// The probe the app uses: the background one unless another was installed. Safe from any thread.
    static UrlSchemeProbe &shared();
    static std::shared_ptr<UrlSchemeProbe> sharedPointer();
    static std::shared_ptr<UrlSchemeProbe> install(std::shared_ptr<UrlSchemeProbe> probe);
};

/// Asks the URL opener installed at the time of the call, on a background thread. The opener's own
/// time-out bounds each answer, so the completion always comes.
class BackgroundUrlSchemeProbe final : public UrlSchemeProbe
{
public:
    void canOpenUrls(const QList<QUrl> &urls, Completion completion) override;
};

} // namespace velmorant::platform
