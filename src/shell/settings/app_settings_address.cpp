/*
 * Makes the "app-settings:" address open the app's settings pop-up by wrapping the URL opener in
 * use. install puts an AppSettingsOpener in front of the current opener and keeps that opener to
 * hand every other address on to. matches compares only the scheme, ignoring case, so
 * "APP-SETTINGS:x" also counts.
 */
#include "app_settings_address.h"

#include "platform/foundation/url_opener.h"
#include "settings_view_controller.h"

#include <memory>

namespace velmorant {

namespace {
const QString kScheme = QStringLiteral("app-settings");

class AppSettingsOpener final : public platform::UrlOpener
{
public:
    explicit AppSettingsOpener(std::shared_ptr<platform::UrlOpener> others)
        : m_others(std::move(others))
    {
    }

    bool canOpenUrl(const QUrl &url) override
    {
        return AppSettingsAddress::matches(url) || m_others->canOpenUrl(url);
    }
    void openUrl(const QUrl &url) override
    {
        if (!AppSettingsAddress::matches(url)) {
            m_others->openUrl(url);
            return;
        }
        // The settings pop-up is made fresh on each open; the path after the colon plays no part.
        SettingsViewController::instantiate()->present(true, std::nullopt, std::nullopt);
    }
    void openUrlReporting(const QUrl &url, Outcome outcome) override
    {
        if (!AppSettingsAddress::matches(url)) {
            m_others->openUrlReporting(url, std::move(outcome));
            return;
        }
        // For its own address the reporting call goes to the base UrlOpener implementation, not to
        // the wrapped opener.
        UrlOpener::openUrlReporting(url, std::move(outcome));
    }

private:
    std::shared_ptr<platform::UrlOpener> m_others;
};
} // namespace

QUrl AppSettingsAddress::url()
{
    return QUrl(kScheme + QLatin1Char(':'));
}

bool AppSettingsAddress::matches(const QUrl &url)
{
    return url.scheme().compare(kScheme, Qt::CaseInsensitive) == 0;
}

void AppSettingsAddress::install()
{
    const std::shared_ptr<platform::UrlOpener> current = platform::UrlOpener::sharedPointer();
    // A second install finds the wrapper already in front and stops, so the chain never wraps
    // itself.
    if (std::dynamic_pointer_cast<AppSettingsOpener>(current))
        return;
    platform::UrlOpener::install(std::make_shared<AppSettingsOpener>(current));
}

} // namespace velmorant
