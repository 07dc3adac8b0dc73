#pragma once

#include <QtGlobal>

namespace velmorant {

/// Opens Facebook pages without the Facebook kit.
class FacebookHelperNoSDK
{
public:
    /// Opens the page in the Facebook app when the system can open its profile URL, otherwise the web
    /// page. Main thread.
    static void openPageWithPageId(qint64 pageId);
};

} // namespace velmorant
