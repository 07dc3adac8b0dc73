#pragma once

#include "url_opener.h"

#include <QString>

namespace velmorant::platform {

/// The desktop's URL handling: the desktop's opener (xdg-open, else QDesktopServices) opens, and the
/// desktop's scheme handlers (SchemeHandlers, read in-process) say which custom schemes can be opened. Web
/// pages can always be opened. xdg-open runs as a child whose end is watched, not waited for: its failure
/// (it found no program, or the program it found failed) is what "not opened" means, and its success, or
/// its running on past `presumedOpenAfter`, what "opened" means.
class QtUrlOpener final : public UrlOpener
{
public:
    bool canOpenUrl(const QUrl &url) override;
    void openUrl(const QUrl &url) override;
    void openUrlReporting(const QUrl &url, Outcome outcome) override;
};

} // namespace velmorant::platform
