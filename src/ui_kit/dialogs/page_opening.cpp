#include "page_opening.h"

#include "alert_view_controller_swift.h"
#include "core/utils/localized_string.h"

#include <QGuiApplication>
#include <memory>

namespace velmorant {

namespace {
/// The desktop's sign that a program is being started: the busy pointer, while it lives.
class BusyPointer
{
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~BusyPointer()
    {
        if (qGuiApp) // not when the app has ended first
            QGuiApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

void showNotOpened(const QString &keyPrefix, const QString &address)
{
    AlertViewControllerSwift::show(
        getLocalizedString(keyPrefix + QStringLiteral(".NotOpened.Text")),
        getLocalizedString(keyPrefix + QStringLiteral(".NotOpened.Title")), std::nullopt, std::nullopt,
        std::nullopt, {}, {}, AlertViewControllerSwift::AlertClass::alert,
        [address](AlertViewControllerSwift &alert) { alert.setAddress(address); });
}

/// Busy from now until the outcome (or until nothing is left to report it); then, when nothing opened it,
/// the alert.
platform::UrlOpener::Outcome answeredInWindow(const QString &keyPrefix, const QString &address)
{
    auto busy = std::make_shared<std::unique_ptr<BusyPointer>>(std::make_unique<BusyPointer>());
    return [busy, keyPrefix, address](bool opened) {
        busy->reset();
        if (!opened)
            showNotOpened(keyPrefix, address);
    };
}
} // namespace

void openPageForUser(const QUrl &url)
{
    platform::UrlOpener::shared().openUrlReporting(url,
                                                   answeredInWindow(QStringLiteral("OpenPage"), url.toDisplayString()));
}

platform::UrlOpener::Outcome mailOpeningAnsweredInWindow(const QString &address)
{
    return answeredInWindow(QStringLiteral("OpenMail"), address);
}

} // namespace velmorant
