#pragma once

#include <QString>
#include <QVariant>

namespace velmorant::platform {

/// The app's information file: fixed values known at build time, plus the few secrets, which are read at
/// run time from the environment or from a private settings file and are never compiled in.
class BundleInfo
{
public:
    /// The value of an information-file key ("CFBundleName", "AppID", "TwitterConsumerKey", ...), or an
    /// invalid QVariant when the key is unknown or its secret is not configured.
    static QVariant value(const QString &key);

    static QString bundleName();       // "CFBundleName"
    static QString bundleIdentifier(); // "CFBundleIdentifier"
    static QString shortVersion();     // "CFBundleShortVersionString"
};

} // namespace velmorant::platform
