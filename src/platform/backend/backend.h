#pragma once

#include <QString>

namespace velmorant::platform {

/// The hosted backend's services with their default configuration: the embedded implementations, which
/// keep their data in one folder and need no account anywhere.
class Backend
{
public:
    /// "Backend" in the app's application-support folder; empty when that folder is unknown.
    static QString defaultFolder();
    /// Installs the embedded authentication, realtime database, remote configuration, remote functions
    /// and messaging, keeping their data in `folder`.
    static void configure(const QString &folder);
    static void configure() { configure(defaultFolder()); }
    /// The folder of the last configuration; the default folder before any.
    static QString folder();
};

} // namespace velmorant::platform
