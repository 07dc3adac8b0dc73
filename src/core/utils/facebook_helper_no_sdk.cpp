/*
 * Chooses between the Facebook app's profile link and the web page for a page id.
 */
#include "facebook_helper_no_sdk.h"

#include "deployment.h"
#include "platform/foundation/url_opener.h"

namespace velmorant {

void FacebookHelperNoSDK::openPageWithPageId(qint64 pageId, const std::function<void(const QUrl &)> &open)
{
    platform::UrlOpener &opener = platform::UrlOpener::shared();
    const QString id = QString::number(pageId);
    const QUrl appUrl(deployment::FacebookAppProfileUrl + id);
    // canOpenUrl decides on the app link. Page 123 gives the profile URL followed by "123", or
    // else the web URL followed by "123".
    const QUrl page = opener.canOpenUrl(appUrl) ? appUrl : QUrl(deployment::FacebookWebPageUrl + id);
    if (open)
        open(page);
    else
        opener.openUrl(page);
}

} // namespace velmorant
