/*
 * Keeps the stored newest App Store version fresh. checkAppStoreLatestVersion reads the stored
 * time of the last answer. When a day has passed, or no version is stored, it turns the recorded
 * store locale into a region code and sends a look-up. The request is issued on the main thread
 * through one shared access manager. The reply's first result passes through
 * requestAppStoreLatestVersion, which retries once without the region, to
 * recordAppStoreLatestVersion. Recording a different locale erases the last-update time, so the
 * next check is due at once.
 */
#include "app_store_version_check.h"

#include "core/config/deployment_settings.h"
#include "core/utils/current_app_store_id.h"
#include "core/utils/utils.h"
#include "platform/dispatch/scheduler.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <limits>
#include <memory>

namespace velmorant {

namespace {
const QString kLatestVersion = QStringLiteral("appLatestVersion");
const QString kLastUpdate = QStringLiteral("appLatestVersionLastUpdate");
const QString kStoreLocale = QStringLiteral("appStoreLocale");
// 86400 s times 1000: the daily interval in milliseconds that the elapsed time since the stored
// last answer is compared against.
constexpr qint64 kCheckIntervalMs = 86400 * 1000LL;

// What is stored under "appStoreLocale": a locale identifier of language and region, such as "pt_BR".
// Only identifiers of that shape that name a locale the platform knows are read back; anything else
// stored there reads as no locale.
std::optional<QLocale> localeFromIdentifier(const QVariant &stored)
{
    if (stored.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    // Accepts a two- or three-letter lowercase language, an underscore, and either two uppercase
    // letters or three digits, as "pt_BR"; "pt-BR" and "pt" fail.
    static const QRegularExpression wellFormed(QStringLiteral("^[a-z]{2,3}_([A-Z]{2}|[0-9]{3})$"));
    const QString identifier = stored.toString();
    if (!wellFormed.match(identifier).hasMatch())
        return std::nullopt;
    const QLocale locale(identifier);
    // Language C means QLocale did not recognise the identifier, and the name round-trip rejects
    // identifiers that QLocale would normalise to a different name.
    if (locale.language() == QLocale::C || locale.name() != identifier)
        return std::nullopt;
    return locale;
}

std::optional<QString> regionCode(const QLocale &locale)
{
    if (locale.territory() == QLocale::AnyTerritory)
        return std::nullopt;
    const QString code = QLocale::territoryToCode(locale.territory());
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

std::optional<AppStoreLookupResult> firstResult(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A missing "results" key, a value that is not an array, or an empty array all give an
    // undefined value here, which then fails the object test.
    const QJsonValue first = document.object().value(QStringLiteral("results")).toArray().at(0);
    if (!first.isObject())
        return std::nullopt;
    AppStoreLookupResult result;
    const QJsonObject object = first.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A single value that is not text, such as a number, discards the whole result rather than
        // only that key.
        if (!it.value().isString())
            return std::nullopt;
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

std::optional<QUrl> lookupUrl(const std::optional<QString> &regionCode)
{
    QUrl url = DeploymentSettings::appStoreLookupAddress();
    // An unset or malformed deployment address gives no URL, so the caller sends nothing and its
    // completion is never called.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    url.setPath(url.path() + QStringLiteral("/lookup"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), CurrentAppStoreId::value());
    if (regionCode)
        query.addQueryItem(QStringLiteral("country"), regionCode->toLower());
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The app's URL session: one access manager on the main thread, going away with the application.
QNetworkAccessManager &urlSession()
{
    // Parented to the application so it is deleted at shutdown; it is created on first use, and
    // sendLookup keeps that use on the main thread.
    static QNetworkAccessManager *session = new QNetworkAccessManager(QCoreApplication::instance());
    return *session;
}

void sendLookup(const QUrl &url, std::function<void(std::optional<AppStoreLookupResult>)> handler)
{
    platform::MainQueue::async([url, handler = std::move(handler)] {
        QNetworkReply *reply = urlSession().get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, handler] {
            // deleteLater rather than delete, because the reply is still emitting the signal being
            // handled.
            reply->deleteLater();
            // An HTTP status is an answer, not a transport failure; its body is read like any other.
            const bool transportFailed = reply->error() != QNetworkReply::NoError
                && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            const QByteArray body = transportFailed ? QByteArray() : reply->readAll();
            // An empty body, whether from a transport failure or an empty answer, skips parsing
            // and reports no result.
            handler(body.isEmpty() ? std::nullopt : firstResult(body));
        });
    });
}
} // namespace

void AppStoreVersionCheck::checkAppStoreLatestVersion()
{
    const QDateTime lastUpdate = Utils::getPersistentVariable(kLastUpdate).toDateTime();
    // With no valid stored time the elapsed span is the largest qint64, so the check is due.
    const qint64 sinceLastUpdate = lastUpdate.isValid()
        ? lastUpdate.msecsTo(platform::Scheduler::shared().now())
        : std::numeric_limits<qint64>::max();
    // Both conditions must hold to skip, so while no version has ever been stored, every call is
    // due.
    if (sinceLastUpdate < kCheckIntervalMs && Utils::getPersistentVariable(kLatestVersion).isValid())
        return;
    const std::optional<QLocale> locale = appStoreLocale();
    const std::optional<QString> region = locale ? regionCode(*locale) : std::nullopt;
    // Without a recorded locale that names a region, nothing is sent; the look-up without a region
    // happens only as a retry.
    if (!region)
        return;
    requestAppStoreLatestVersion(region, recordAppStoreLatestVersion);
}

void AppStoreVersionCheck::recordAppStoreLatestVersion(const std::optional<AppStoreLookupResult> &result)
{
    if (!result)
        return;
    if (auto version = result->find(QStringLiteral("version")); version != result->end())
        Utils::setPersistentVariable(kLatestVersion, *version);
    // The time is written even when the result lacks "version".
    Utils::setPersistentVariable(kLastUpdate, platform::Scheduler::shared().now());
}

void AppStoreVersionCheck::setAppStoreLocale(const std::optional<QLocale> &locale)
{
    if (!locale)
        return;
    const std::optional<QLocale> recorded = appStoreLocale();
    // Compared by name, so recording an unchanged locale keeps the last-update time and forces no
    // new check.
    if (recorded && recorded->name() == locale->name())
        return;
    Utils::setPersistentVariable(kStoreLocale, locale->name());
    // Removing the time makes the next check due immediately.
    Utils::removePersistentVariable(kLastUpdate);
}

std::optional<QLocale> AppStoreVersionCheck::appStoreLocale()
{
    return localeFromIdentifier(Utils::getPersistentVariable(kStoreLocale));
}

void AppStoreVersionCheck::recordAppStoreLocaleAtStartUp()
{
    if (const std::optional<QString> identifier = DeploymentSettings::appStoreLocaleIdentifier()) {
        // A malformed deployment identifier records nothing and does not fall back to the system
        // locale.
        if (const std::optional<QLocale> configured = localeFromIdentifier(*identifier))
            setAppStoreLocale(configured);
        return;
    }
    const QLocale system = QLocale::system();
    // A system locale without a territory is not recorded, which leaves any earlier recorded
    // locale in place.
    if (regionCode(system))
        setAppStoreLocale(system);
}

void AppStoreVersionCheck::requestAppStoreLatestVersion(const std::optional<QString> &regionCode,
                                                        LookupCompletion completion)
{
    const std::optional<QUrl> url = lookupUrl(regionCode);
    if (!url)
        return;
    const bool withRegion = regionCode.has_value();
    sendLookup(*url,
               [withRegion, completion = std::move(completion)](std::optional<AppStoreLookupResult> result) {
                   // Only a request sent with a region retries, and the retry passes none, so it
                   // cannot loop. For example, a look-up with "br" that returns no result sends
                   // one more request without a country, and its outcome goes to the completion as
                   // is.
                   if (!result && withRegion) {
                       requestAppStoreLatestVersion(std::nullopt, completion);
                       return;
                   }
                   completion(std::move(result));
               });
}

} // namespace velmorant
