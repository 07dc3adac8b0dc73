/*
 * Reads one configuration source once. http and https addresses are fetched with a
 * QNetworkAccessManager on the main thread; a source with any other scheme of two or more letters
 * fails as unsupported; everything else is read synchronously as a local file. The completion is
 * held under the mutex and taken out by finish(), so cancel() only has to clear it to stop any
 * later call.
 */
#include "config_source_load.h"

#include "platform/dispatch/scheduler.h"
#include "platform/foundation/network_error.h"
#include "remote_config.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace velmorant::platform {

namespace {
bool isWebAddress(const QString &source)
{
    return source.startsWith(u"http://", Qt::CaseInsensitive)
        || source.startsWith(u"https://", Qt::CaseInsensitive);
}

// A path, a file: URL, or none for anything else (another scheme).
std::optional<QString> localPath(const QString &source)
{
    if (source.startsWith(u"file:", Qt::CaseInsensitive))
        return QUrl(source).toLocalFile();
    if (QUrl(source, QUrl::StrictMode).scheme().size() > 1) // "C:" would be a drive, not a scheme
        return std::nullopt;
    return source;
}

void onMainThread(Task work)
{
    // Already on the main thread, the work runs at once, so an address request starts inside
    // start().
    if (MainQueue::isCurrent())
        work();
    else
        MainQueue::async(std::move(work));
}
} // namespace

ConfigSourceLoad::ConfigSourceLoad(QString source)
    : m_source(std::move(source))
{
}

void ConfigSourceLoad::start(Completion completion)
{
    {
        std::lock_guard lock(m_mutex);
        m_completion = std::move(completion);
    }
    if (isWebAddress(m_source)) {
        // The network objects are made on the main thread; the captured pointer keeps this object
        // alive until the request starts.
        onMainThread([self = shared_from_this()] { self->startRequest(); });
        return;
    }
    const std::optional<QString> path = localPath(m_source);
    if (!path) {
        finish({},
               Error {UrlErrorDomain,
                      UrlError::UnsupportedUrl,
                      QStringLiteral("Unsupported configuration source: %1").arg(m_source),
                      {}});
        return;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        finish({},
               Error {RemoteConfigErrorDomain,
                      RemoteConfigErrorInternalError,
                      QStringLiteral("Cannot read %1: %2").arg(*path, file.errorString()),
                      {}});
        return;
    }
    // A local read finishes before start() returns, on the caller's thread.
    finish(file.readAll(), std::nullopt);
}

void ConfigSourceLoad::startRequest()
{
    {
        std::lock_guard lock(m_mutex);
        // A cancel() that got here first means no request is made at all.
        if (m_cancelled)
            return;
    }
    // Each request gets its own manager, parented to the application object; the finished handler
    // frees it.
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request {QUrl(m_source)};
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = manager->get(request);
    // m_reply is a QPointer, so cancel() sees null once the reply has been deleted.
    m_reply = reply;
    // The reply is the handler's context, so the connection ends with the reply; capturing self
    // keeps this object alive until the handler runs.
    QObject::connect(reply, &QNetworkReply::finished, reply, [self = shared_from_this(), reply, manager] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Example: status 204 with no error finishes with the body; 404 finishes with an HTTP
        // error carrying 404; a connection or TLS failure has no status, so its network error is
        // converted instead.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            self->finish(reply->readAll(), std::nullopt);
        } else if (status >= 300) {
            self->finish({},
                         Error {HttpErrorDomain,
                                status,
                                QStringLiteral("The configuration source answered %1").arg(status),
                                {}});
        } else {
            self->finish({}, errorFromNetworkError(reply->error(), reply->errorString()));
        }
        reply->deleteLater();
        manager->deleteLater();
    });
}

void ConfigSourceLoad::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        // Clearing the completion here keeps it from running once cancel() returns; a later
        // finish() finds nothing to call.
        m_completion = nullptr;
    }
    onMainThread([self = shared_from_this()] {
        // Null when no request was made or the reply is already deleted. Aborting emits finished,
        // which reaches finish() with no completion left.
        if (self->m_reply)
            self->m_reply->abort();
    });
}

void ConfigSourceLoad::finish(QByteArray body, OptionalError error)
{
    Completion completion;
    {
        std::lock_guard lock(m_mutex);
        // The completion is taken under the lock and called outside it, so it may call back into
        // this object without deadlock, and a second finish() finds nothing.
        completion = std::move(m_completion);
        m_completion = nullptr;
    }
    if (completion)
        completion(std::move(body), std::move(error));
}

} // namespace velmorant::platform
