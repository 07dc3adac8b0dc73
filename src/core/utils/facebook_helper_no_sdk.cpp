#include "facebook_helper_no_sdk.h"

#include "deployment.h"
#include "platform/foundation/url_opener.h"

#include <QUrl>

namespace velmorant {

void FacebookHelperNoSDK::openPageWithPageId(qint64 pageId)
{
    platform::UrlOpener &opener = platform::UrlOpener::shared();
    const QString id = QString::number(pageId);
    const QUrl appUrl(deployment::FacebookAppProfileUrl + id);
    opener.openUrl(opener.canOpenUrl(appUrl) ? appUrl : QUrl(deployment::FacebookWebPageUrl + id));
}

} // namespace velmorant
