#pragma once

#include "url_opener.h"

#include <QString>

namespace velmorant::platform {

/// The desktop's URL handling: QDesktopServices opens, and the desktop's scheme handlers (the XDG
/// association files, read in-process) say which custom schemes can be opened. Web pages can always be
/// opened.
class QtUrlOpener final : public UrlOpener
{
public:
    bool canOpenUrl(const QUrl &url) override;
    void openUrl(const QUrl &url) override;

    /// The installed desktop file registered for "x-scheme-handler/<scheme>" (default, then added
    /// associations, then the applications' declared types), or "" when there is none. Reads a few small
    /// files; starts no process.
    static QString schemeHandler(const QString &scheme);
};

} // namespace velmorant::platform
