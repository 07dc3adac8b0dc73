#pragma once

#include "core/utils/platform_kind.h"
#include "platform/foundation/url_opener.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmorant {

/// What the support mail's subject names: the app, its platform and version, the device's language and
/// the system's version.
struct SupportEmailContext
{
    QString appName;
    Platform platform = Platform::none;
    QString appVersion;
    /// The device's first preferred language, or empty.
    QString language;
    QString systemVersion;
};

/// Mail through the system's mail program. Class-level operations only.
class EmailHelper
{
public:
    /// The maker's support address.
    static QString supportAddress();
    /// "Feedback about <app><platform> v<version> (<language> <system version><extra>)", where the platform
    /// part is " for Instagram" or " for Twitter" (nothing for the others) and no extra counts as empty.
    static QString supportEmailSubject(const SupportEmailContext &context,
                                       const std::optional<QString> &extra);
    /// Opens a mail to support with that subject and no body; `outcome` as for sendEmail.
    static void sendSupportEmail(const SupportEmailContext &context, const std::optional<QString> &extra,
                                 platform::UrlOpener::Outcome outcome = {});
    /// The mail link "mailto:?to=<to>&subject=<subject>&body=<body>", each part percent-encoded so that
    /// none of "&", "+", "=" and "?" can cut the query; none when it is no valid URL.
    static std::optional<QUrl> mailUrl(const QString &to, const QString &subject, const QString &body);
    /// Asks the system to open the mail link and reports, on the main thread, what became of it
    /// (UrlOpener::openUrlReporting): false also when the link cannot be built, so that the user can be
    /// told where to write instead.
    static void sendEmail(const QString &to, const QString &subject, const QString &body,
                          platform::UrlOpener::Outcome outcome = {});
};

} // namespace velmorant
