#pragma once

#include <QUrl>
#include <QtGlobal>
#include <functional>

namespace velmorant {

/// Opens Facebook pages without the Facebook kit.
class FacebookHelperNoSDK
{
public:
    /// Opens the page in the Facebook app when the system can open its profile URL, otherwise the web
    /// page, through `open` (the system's opener when none is given). Main thread.
    static void openPageWithPageId(qint64 pageId, const std::function<void(const QUrl &)> &open = {});
};

} // namespace velmorant
