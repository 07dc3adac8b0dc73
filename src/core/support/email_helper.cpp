/*
 * Builds support-mail subjects and mailto links and hands them to the system's URL opener.
 * sendSupportEmail fills in the support address and subject and then calls sendEmail. sendEmail
 * builds the link through mailUrl, which percent-encodes each field with encoded(). The outcome
 * callback is called once, either by the opener or with false on the main queue when no link can
 * be built.
 */
#include "email_helper.h"

#include "core/utils/deployment.h"
#include "core/utils/utils.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/url_opener.h"

namespace velmorant {

namespace {
QByteArray encoded(const QString &text)
{
    // Every character outside the query's allowed set, less "&", "+", "=" and "?", is encoded.
    static const QByteArray unreserved
        = QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    QByteArray kept;
    // toPercentEncoding never encodes unreserved characters, so only the rest of the allowed query
    // set needs passing as characters to leave as they are.
    for (const char c : Utils::URLQueryPartAllowedCharacterSet()) {
        if (!unreserved.contains(c))
            kept.append(c);
    }
    return text.toUtf8().toPercentEncoding(kept);
}
} // namespace

QString EmailHelper::supportAddress()
{
    return deployment::SupportEmailAddress;
}

QString EmailHelper::supportEmailSubject(const SupportEmailContext &context,
                                         const std::optional<QString> &extra)
{
    // Other platforms add nothing, so the app name is followed directly by " v".
    QString platformPart;
    if (context.platform == Platform::instagram)
        platformPart = QStringLiteral(" for Instagram");
    else if (context.platform == Platform::twitter)
        platformPart = QStringLiteral(" for Twitter");
    // App "Foo", Instagram, version "2.1", language "en", system "17.0", no extra: "Feedback about
    // Foo for Instagram v2.1 (en 17.0)". An empty language gives "( 17.0)".
    return QStringLiteral("Feedback about ") + context.appName + platformPart + QStringLiteral(" v")
        + context.appVersion + QStringLiteral(" (") + context.language + u' ' + context.systemVersion
        + extra.value_or(QString()) + u')';
}

void EmailHelper::sendSupportEmail(const SupportEmailContext &context, const std::optional<QString> &extra,
                                   platform::UrlOpener::Outcome outcome)
{
    sendEmail(supportAddress(), supportEmailSubject(context, extra), QString(), std::move(outcome));
}

std::optional<QUrl> EmailHelper::mailUrl(const QString &to, const QString &subject, const QString &body)
{
    const QByteArray link = QByteArrayLiteral("mailto:?to=") + encoded(to) + QByteArrayLiteral("&subject=")
        + encoded(subject) + QByteArrayLiteral("&body=") + encoded(body);
    // StrictMode makes malformed percent escapes fail validity instead of being silently repaired.
    const QUrl url = QUrl::fromEncoded(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void EmailHelper::sendEmail(const QString &to, const QString &subject, const QString &body,
                            platform::UrlOpener::Outcome outcome)
{
    if (const std::optional<QUrl> url = mailUrl(to, subject, body))
        platform::UrlOpener::shared().openUrlReporting(*url, std::move(outcome));
    else if (outcome)
        platform::MainQueue::async([outcome = std::move(outcome)] { outcome(false); });
}

} // namespace velmorant
