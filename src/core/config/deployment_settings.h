#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velmorant {

/// Deployment values of the remote configuration's defaults and of the App Store look-up (the hosts of
/// store and web pages are in core/utils/deployment.h). The fixed ones are edited here for a deployment;
/// the run-time settings may be overridden through the environment.
namespace DeploymentSettings {

QString publishMediaUrlPhoto();
QString publishMediaUrlVideo();
QString shareAppURL();
QString supportEmail();
QString twitterFanPageID();
QString profileDefaultPictureUrl();

/// Base address of the App Store's public look-up service (scheme, host, optional port); the look-up
/// path is appended to it. VELMORANT_APP_STORE_LOOKUP_URL overrides it.
QUrl appStoreLookupAddress();
/// The store front's locale identifier ("pt_BR") when the deployment fixes it
/// (VELMORANT_APP_STORE_LOCALE); none means the system locale is used.
std::optional<QString> appStoreLocaleIdentifier();

} // namespace DeploymentSettings

} // namespace velmorant
