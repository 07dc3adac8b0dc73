#pragma once

#include "url_opener.h"

#include <QString>

namespace velmorant::platform {

/// The desktop's URL handling: QDesktopServices opens, and the desktop's scheme handlers (xdg-mime) say
/// which custom schemes can be opened. Web pages can always be opened.
class QtUrlOpener final : public UrlOpener
{
public:
    bool canOpenUrl(const QUrl &url) override;
    void openUrl(const QUrl &url) override;

    /// The desktop file registered for "x-scheme-handler/<scheme>", or "" when there is none.
    static QString schemeHandler(const QString &scheme);
};

} // namespace velmorant::platform
