/*
 * Builds OAuth-signed requests for one user and sends them through the network access it was
 * given, then turns the answers into results. urlRequestWithMethod and multipartRequest each check
 * the address and rebuild its query in the signer's encoding. They then attach an Authorization
 * header computed over that final target; form fields are covered by the signature, multipart
 * parts are not. sendTwitterRequest adds the time-out, sends, and passes response, body and error
 * to the completion once. uploadMedia chains a multipart request with sendTwitterRequest and reads
 * the media id from the JSON answer, while tweets go to VideoTweetPost.
 */
#include "twitter_api_client.h"

#include "twitter_kit_errors.h"
#include "video_tweet_post.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <utility>

namespace velmorant::platform {

namespace {

/// A request's completion, owned by its reply and so deleted with it on the thread that runs it.
struct PendingCompletion : QObject
{
    // The reply is the QObject parent, so the completion is destroyed with the reply rather than
    // with the connection.
    PendingCompletion(TwitterAPIClient::Completion completion, QObject *reply)
        : QObject(reply)
        , completion(std::move(completion))
    {
    }
    TwitterAPIClient::Completion completion;
};

// QMap iterates in key order, so the fields come out sorted by name: {b: 2, a: 1} gives a=1, b=2.
FormFields toFields(const TwitterParameters &parameters)
{
    FormFields fields;
    fields.reserve(parameters.size());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        fields.append({it.key(), it.value()});
    return fields;
}

std::optional<QUrl> parseAddress(const QString &text, Error *error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty())
        return url;
    if (error)
        *error = twitterKitError(TwitterKitError::invalidRequest,
                                 QStringLiteral("The address is not an http(s) URL."));
    return std::nullopt;
}

/// The address with these fields as its query, each encoded the way it is signed.
QUrl withQuery(const QUrl &url, const FormFields &fields)
{
    // Keeps scheme, host and path as encoded bytes and drops the old query and fragment, so the
    // query returns only through `fields`.
    QByteArray text = url.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!fields.isEmpty())
        text += '?' + OAuth1Signer::encodeFields(fields);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QByteArray newBoundary()
{
    // Two random 64-bit values in base 36 after a fixed prefix make the boundary unlikely to occur
    // inside the media bytes.
    return "velmorant-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

QByteArray quoted(const QString &text)
{
    // Field names and file names are ours; quotes and line breaks could not be sent in a header anyway.
    QByteArray bytes = text.toUtf8();
    // Percent-encoding the quote, CR and LF keeps a name from ending the quoted string or the
    // header line: a"b becomes "a%22b".
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

} // namespace

TwitterAPIClient::TwitterAPIClient(OAuthCredentials credentials, QString userID, TwitterKitSettings settings,
                                   QPointer<QNetworkAccessManager> network)
    : m_signer(std::move(credentials))
    , m_userID(std::move(userID))
    , m_settings(std::move(settings))
    , m_network(std::move(network))
{
}

QString TwitterAPIClient::restAddress(const QString &path) const
{
    return m_settings.restBaseUrl.toString(QUrl::StripTrailingSlash) + path;
}

QString TwitterAPIClient::uploadAddress(const QString &path) const
{
    return m_settings.uploadBaseUrl.toString(QUrl::StripTrailingSlash) + path;
}

std::optional<TwitterURLRequest> TwitterAPIClient::urlRequestWithMethod(const QString &method,
                                                                        const QString &url,
                                                                        const TwitterParameters &parameters,
                                                                        Error *error) const
{
    // Uppercasing treats "get" like "GET"; GET and DELETE carry parameters in the query, POST and
    // PUT in the body, and any other verb fails.
    const QByteArray verb = method.toUpper().toLatin1();
    const bool inQuery = verb == "GET" || verb == "DELETE";
    if (!inQuery && verb != "POST" && verb != "PUT") {
        if (error)
            *error = twitterKitError(TwitterKitError::invalidRequest,
                                     QStringLiteral("The method %1 is not supported.").arg(method));
        return std::nullopt;
    }
    const std::optional<QUrl> address = parseAddress(url, error);
    if (!address)
        return std::nullopt;

    // The address's own query items are kept, decoded, and for GET/DELETE the parameters follow
    // them, so a key present in both is sent twice.
    FormFields query = QUrlQuery(*address).queryItems(QUrl::FullyDecoded);
    const FormFields fields = toFields(parameters);
    if (inQuery)
        query += fields;
    const QUrl target = withQuery(*address, query);

    TwitterURLRequest built {QNetworkRequest(target), verb, {}};
    if (inQuery) {
        // The parameters are already in the target's query, so the signer gets only the URL.
        built.request.setRawHeader("Authorization", m_signer.authorizationHeader(verb, target));
    } else {
        // The same fields form the body and go to the signer, because OAuth 1.0a signs
        // form-encoded body parameters.
        built.body = OAuth1Signer::encodeFields(fields);
        built.request.setHeader(QNetworkRequest::ContentTypeHeader,
                                QByteArrayLiteral("application/x-www-form-urlencoded"));
        built.request.setRawHeader("Authorization", m_signer.authorizationHeader(verb, target, fields));
    }
    return built;
}

std::optional<TwitterURLRequest>
TwitterAPIClient::multipartRequest(const QString &url, const QList<MultipartPart> &parts, Error *error) const
{
    const std::optional<QUrl> address = parseAddress(url, error);
    if (!address)
        return std::nullopt;
    // The existing query is re-encoded the same way as in urlRequestWithMethod so the signed
    // target and the sent one agree.
    const QUrl target = withQuery(*address, QUrlQuery(*address).queryItems(QUrl::FullyDecoded));
    const QByteArray boundary = newBoundary();
    TwitterURLRequest built {QNetworkRequest(target), "POST", {}};
    for (const MultipartPart &part : parts) {
        // Each part is a delimiter line, a Content-Disposition with its name and, for files, a
        // filename, an optional Content-Type, a blank line, then the raw data.
        built.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(part.name);
        if (!part.fileName.isEmpty())
            built.body += "; filename=" + quoted(part.fileName);
        built.body += "\r\n";
        if (!part.contentType.isEmpty())
            built.body += "Content-Type: " + part.contentType + "\r\n";
        built.body += "\r\n" + part.data + "\r\n";
    }
    // The closing delimiter ends with "--".
    built.body += "--" + boundary + "--\r\n";
    built.request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
    // No fields go to the signer, so the multipart body stays outside the signature.
    built.request.setRawHeader("Authorization", m_signer.authorizationHeader("POST", target));
    return built;
}

void TwitterAPIClient::sendTwitterRequest(const TwitterURLRequest &request, Completion completion) const
{
    // With no network manager (never given, or deleted and so null through the QPointer), the
    // completion runs before this returns, without a response.
    if (!m_network) {
        completion(std::nullopt, {},
                   twitterKitError(TwitterKitError::invalidRequest,
                                   QStringLiteral("The sign-in kit has no network access.")));
        return;
    }
    // The time-out goes onto a copy; the caller's built request stays unchanged.
    QNetworkRequest timed = request.request;
    setTransferTimeout(timed, m_settings.requestTimeout);
    QNetworkReply *reply = m_network->sendCustomRequest(timed, request.method, request.body);
    // The completion is moved out before it runs: the reply is only deleted on a later turn of the event
    // loop (or with the network manager), and what the completion holds, a screen for one, must not live
    // on with it. It is kept by the reply rather than by the connection, whose functor Qt may destroy on
    // its network thread: nothing of ours that this thread wrote is left for that thread to destroy.
    auto *pending = new PendingCompletion(std::move(completion), reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, pending] {
        // deleteLater only schedules the deletion, so the reply is still readable below.
        reply->deleteLater();
        // Taking the completion out leaves the PendingCompletion empty, so what the completion
        // captured is released when this handler returns, not when the reply is deleted later.
        const Completion done = std::exchange(pending->completion, nullptr);
        const QByteArray data = reply->readAll();
        done(HttpUrlResponse::fromReply(*reply), data, errorFromReply(*reply, data));
    });
}

void TwitterAPIClient::uploadMedia(const QByteArray &media, const QString &contentType,
                                   MediaCompletion completion) const
{
    Error error;
    // One part named "media" with file name "media", which makes it a file part carrying the
    // caller's content type.
    const std::optional<TwitterURLRequest> request = multipartRequest(
        uploadAddress(MediaUploadPath),
        {{QStringLiteral("media"), media, QStringLiteral("media"), contentType.toUtf8()}}, &error);
    // A request that cannot be built reports its error before this returns.
    if (!request) {
        completion(std::nullopt, error);
        return;
    }
    sendTwitterRequest(
        *request,
        [completion = std::move(completion)](const std::optional<HttpUrlResponse> &, const QByteArray &data,
                                             OptionalError failure) {
            // A connection or status error is passed on unchanged, before the body is looked at.
            if (failure) {
                completion(std::nullopt, failure);
                return;
            }
            if (OptionalError parse = jsonParseError(data)) {
                completion(std::nullopt, parse);
                return;
            }
            // The id is read from the string field; if it is missing or not a string, toString
            // gives empty text and the answer counts as unexpected.
            const QString mediaID
                = QJsonDocument::fromJson(data).object().value(QLatin1String("media_id_string")).toString();
            if (mediaID.isEmpty()) {
                completion(std::nullopt,
                           twitterKitError(TwitterKitError::unexpectedAnswer,
                                           QStringLiteral("The upload answer has no media id.")));
                return;
            }
            completion(mediaID, std::nullopt);
        });
}

void TwitterAPIClient::sendTweetWithText(const QString &text, const QByteArray &videoData,
                                         TweetCompletion completion) const
{
    // VideoTweetPost receives this client and the completion and runs the segmented upload and the
    // tweet.
    VideoTweetPost::start(*this, text, videoData, std::move(completion));
}

} // namespace velmorant::platform
