#pragma once

#include <QString>

/// Values that belong to the deployment rather than to the code: hosts of store and web pages and the
/// maker's store campaign token. Everything that builds such an address reads it from here.
namespace velmorant::deployment {

/// The App Store's web host, of its product pages.
inline const QString AppStoreHost = QStringLiteral("apps.apple.com");
/// The maker's App Store provider token for campaign links ("pt").
inline const QString AppStoreProviderToken = QStringLiteral("118046830");
/// The maker's web site; legal pages follow it directly ("<base>velmorant-tos").
inline const QString MakerWebsiteBaseUrl = QStringLiteral("https://www.kelvor.com/");
/// Facebook: the app's profile scheme and the web page, each followed by the numeric page id.
inline const QString FacebookAppProfileUrl = QStringLiteral("fb://profile/");
inline const QString FacebookWebPageUrl = QStringLiteral("https://www.facebook.com/");
/// The maker's support address, the recipient of the support mail.
inline const QString SupportEmailAddress = QStringLiteral("support@kelvor.com");

} // namespace velmorant::deployment
