#pragma once

#include <QUrl>

namespace velmorant {

/// The app's own address of its settings, "app-settings:". On the phone the system opens it at the app's
/// page of the system settings; on the desktop, where no such page exists, the app opens its own settings
/// screen for it, whose notifications switch stands in for that page.
class AppSettingsAddress
{
public:
    AppSettingsAddress() = delete;

    static QUrl url();
    static bool matches(const QUrl &url);

    /// Makes the app's URL opener open this address itself; every other address goes on to the opener in
    /// use until then.
    static void install();
};

} // namespace velmorant
