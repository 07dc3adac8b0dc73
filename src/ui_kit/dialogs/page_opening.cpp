#include "page_opening.h"

#include "alert_view_controller_swift.h"
#include "core/utils/localized_string.h"
#include "platform/foundation/url_opener.h"

namespace velmorant {

namespace {
void showNotOpened(const QString &keyPrefix, const QString &address)
{
    AlertViewControllerSwift::show(getLocalizedString(keyPrefix + QStringLiteral(".NotOpened.Text"),
                                                      QStringLiteral("Velmorant"), {}, {},
                                                      {QStringLiteral("%@"), address}),
                                   getLocalizedString(keyPrefix + QStringLiteral(".NotOpened.Title")));
}
} // namespace

void openPageForUser(const QUrl &url)
{
    platform::UrlOpener::shared().openUrlReportingFailure(
        url, [url] { showNotOpened(QStringLiteral("OpenPage"), url.toDisplayString()); });
}

void showMailNotOpened(const QString &address)
{
    showNotOpened(QStringLiteral("OpenMail"), address);
}

} // namespace velmorant
