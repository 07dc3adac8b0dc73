#pragma once

#include <QUrl>
#include <functional>
#include <memory>

namespace velmorant::platform {

/// Hands URLs to the system: web pages to the browser, custom schemes to the app that claims them.
/// Called on the main thread; `canOpenUrl` reads a few small files and is also asked from background threads
/// (UrlSchemeProbe); `shared()` and `install()` are safe from any thread.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    /// Whether some application on the system opens URLs of this kind.
    virtual bool canOpenUrl(const QUrl &url) = 0;
    /// Opens the URL, without options and without waiting for the outcome.
    virtual void openUrl(const QUrl &url) = 0;
    /// Opens the URL as openUrl does, and runs `notOpened` once, later, on the main thread, when no program
    /// took it, so that the user can be told. Nothing is waited for. An opener that cannot tell (this
    /// default) never runs it.
    virtual void openUrlReportingFailure(const QUrl &url, std::function<void()> notOpened);

    /// The opener the app uses: the system's unless another was installed.
    static UrlOpener &shared();
    static std::shared_ptr<UrlOpener> sharedPointer();
    /// Installs an opener for the whole process (tests install a recording one); returns the previous one.
    static std::shared_ptr<UrlOpener> install(std::shared_ptr<UrlOpener> opener);
};

} // namespace velmorant::platform
