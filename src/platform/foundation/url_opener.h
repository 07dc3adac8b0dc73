#pragma once

#include "platform/dispatch/clock.h"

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
    /// What became of a URL handed to the system: true, a program took it; false, none did.
    using Outcome = std::function<void(bool opened)>;
    /// Opens the URL as openUrl does and reports what became of it, on the main thread, never from inside
    /// this call, so that the user can be told. True comes once a program took it, or once the opener has
    /// been at it for `presumedOpenAfter` without failing (a browser may keep its opener waiting until it
    /// is closed); false comes when no program took it, also after a presumed true. Each comes at most once,
    /// false last. Nothing is waited for. An opener that cannot tell (this default) answers true.
    virtual void openUrlReporting(const QUrl &url, Outcome outcome);
    static constexpr Duration presumedOpenAfter {8000};

    /// The opener the app uses: the system's unless another was installed.
    static UrlOpener &shared();
    static std::shared_ptr<UrlOpener> sharedPointer();
    /// Installs an opener for the whole process (tests install a recording one); returns the previous one.
    static std::shared_ptr<UrlOpener> install(std::shared_ptr<UrlOpener> opener);
};

} // namespace velmorant::platform
