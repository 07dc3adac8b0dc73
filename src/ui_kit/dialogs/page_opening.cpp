#include "page_opening.h"

#include "alert_view_controller_swift.h"
#include "core/utils/localized_string.h"
#include "platform/foundation/url_opener.h"

namespace velmorant {

void openPageForUser(const QUrl &url)
{
    platform::UrlOpener::shared().openUrlReportingFailure(url, [url] {
        AlertViewControllerSwift::show(getLocalizedString(QStringLiteral("OpenPage.NotOpened.Text"),
                                                          QStringLiteral("Velmorant"), {}, {},
                                                          {QStringLiteral("%@"), url.toDisplayString()}),
                                       getLocalizedString(QStringLiteral("OpenPage.NotOpened.Title")));
    });
}

} // namespace velmorant
