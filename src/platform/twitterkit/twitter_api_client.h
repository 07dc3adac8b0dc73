#pragma once

#include "http_url_response.h"
#include "oauth1_signer.h"
#include "twitter_kit_settings.h"

#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <functional>
#include <optional>

namespace velmorant::platform {

/// Request parameters: the query of a GET, the form of a POST.
using TwitterParameters = QMap<QString, QString>;

/// A signed request, ready to send.
struct TwitterURLRequest
{
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;
};

/// One part of a multipart body. Parts with a file name are files (media); the others are fields.
struct MultipartPart
{
    QString name;
    QByteArray data;
    QString fileName;
    QByteArray contentType;
};

/// Signs and sends requests for one signed-in user. Lives on the main thread, like the network access it
/// sends through; completions run there too.
class TwitterAPIClient
{
public:
    using Completion
        = std::function<void(std::optional<HttpUrlResponse> response, QByteArray data, OptionalError error)>;
    using MediaCompletion = std::function<void(std::optional<QString> mediaID, OptionalError error)>;
    using TweetCompletion = std::function<void(OptionalError error)>;

    /// The path of the media endpoint on the upload host.
    static inline const QString MediaUploadPath = QStringLiteral("/1.1/media/upload.json");

    TwitterAPIClient(OAuthCredentials credentials, QString userID, TwitterKitSettings settings,
                     QPointer<QNetworkAccessManager> network);

    const QString &userID() const { return m_userID; }
    const TwitterKitSettings &settings() const { return m_settings; }

    /// A signed request: for GET (and DELETE) the parameters join the address's query; for POST (and PUT)
    /// they form an application/x-www-form-urlencoded body. None with `error` set when the method or the
    /// address cannot make a request.
    std::optional<TwitterURLRequest> urlRequestWithMethod(const QString &method, const QString &url,
                                                          const TwitterParameters &parameters,
                                                          Error *error = nullptr) const;
    /// A signed multipart POST; the parts are not signed, as OAuth wants for such bodies.
    std::optional<TwitterURLRequest> multipartRequest(const QString &url, const QList<MultipartPart> &parts,
                                                      Error *error = nullptr) const;
    /// Sends the request and hands over the answer, once: the response whenever one arrived, its body, and
    /// the error of a failing status or of the connection. A request that moves no byte for the settings'
    /// request time-out fails as timed out (-1001).
    void sendTwitterRequest(const TwitterURLRequest &request, Completion completion) const;

    /// Uploads a picture in one multipart request to the upload host; answers its media id.
    void uploadMedia(const QByteArray &media, const QString &contentType, MediaCompletion completion) const;
    /// Posts a tweet with the text and a short video: the video goes up in segments (INIT, APPEND,
    /// FINALIZE, then STATUS until it is processed) and the tweet carries its media id.
    void sendTweetWithText(const QString &text, const QByteArray &videoData,
                           TweetCompletion completion) const;

    /// The address of a path on the REST host or on the upload host.
    QString restAddress(const QString &path) const;
    QString uploadAddress(const QString &path) const;

private:
    OAuth1Signer m_signer;
    QString m_userID;
    TwitterKitSettings m_settings;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace velmorant::platform
