/*
 * Posts tweets and follow changes for the signed-in user through the kit's API client. tweet cuts
 * the text, then on the main queue postTweet picks one attachment: a PNG of the photo uploaded
 * through the client, else a video file read on a background queue, else no attachment. A video is
 * posted directly when small, or through ChunkedUpload when large. The photo and chunked paths end
 * in updateStatus with the media id. Following goes through sendPostRequest, which checks
 * TwitterManager::isTwitterAPINotAvailable before it signs a POST. ChunkedUpload keeps one
 * upload's state alive through the shared pointers its pending callbacks capture, until finish
 * runs the completion.
 */
#include "twitter_manager_swift.h"

#include "core/utils/utils.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/twitterkit/twitter_kit.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "twitter_manager.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>

namespace velmorant {

namespace {
// The media upload path comes from the client and is resolved with uploadAddress; the other three
// are REST paths resolved through restAddress.
const QString UploadPath = platform::TwitterAPIClient::MediaUploadPath;
const QString UpdatePath = QStringLiteral("/1.1/statuses/update.json");
const QString CreatePath = QStringLiteral("/1.1/friendships/create.json");
const QString DestroyPath = QStringLiteral("/1.1/friendships/destroy.json");

// Wraps a message as the kit's unexpectedAnswer error, used when a parsed upload answer lacks a
// field the next stage needs.
platform::Error unexpected(const QString &what)
{
    return platform::twitterKitError(platform::TwitterKitError::unexpectedAnswer, what);
}

// The signed-in user's client, or none with *error filled in; every request in this file is built
// from such a client.
std::optional<platform::TwitterAPIClient> currentClient(platform::Error *error)
{
    return platform::TwitterKit::shared().apiClientForCurrentUser(error);
}

/// The chunked upload of a large video: INIT, APPEND per chunk, FINALIZE, then STATUS while Twitter
/// processes the video. Each stage is sent from the answer of the one before; it ends once, with the media
/// id or an error.
class ChunkedUpload : public std::enable_shared_from_this<ChunkedUpload>
{
public:
    using Done = std::function<void(QString mediaID, OptionalError error)>;
    using Stage = TwitterManagerSwift::UploadStage;

    // The video is held whole, and each append stage carries it and cuts its own segment out
    // through mediaChunk.
    ChunkedUpload(platform::TwitterAPIClient client, QByteArray video, Done done)
        : m_client(std::move(client))
        , m_video(std::move(video))
        , m_done(std::move(done))
    {
    }

    // INIT declares the total size before any bytes go; the media id in its answer is what every
    // later stage names.
    void start()
    {
        Stage initial;
        initial.kind = Stage::Kind::initial;
        initial.totalBytes = QString::number(m_video.size());
        sendUploadStage(initial);
    }

private:
    // Builds one stage's request and sends it, handing the answer to answered together with the
    // stage that caused it, so the next step knows where the upload stands; a request that cannot
    // be built ends the upload with the build error.
    void sendUploadStage(const Stage &stage)
    {
        platform::Error error;
        const QString address = m_client.uploadAddress(UploadPath);
        std::optional<platform::TwitterURLRequest> request;
        if (stage.kind == Stage::Kind::append) {
            // The segment goes in a multipart body, which is not signed: a form body of several megabytes
            // would be percent-encoded and hashed whole for the signature.
            QList<platform::MultipartPart> parts;
            const platform::TwitterParameters fields = stage.parameters();
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                parts.append({it.key(), it.value().toLatin1(), {}, {}});
            request = m_client.multipartRequest(address, parts, &error);
        } else {
            request
                = m_client.urlRequestWithMethod(QStringLiteral("POST"), address, stage.parameters(), &error);
        }
        if (!request)
            return finish({}, error);
        m_client.sendTwitterRequest(
            *request,
            [self = shared_from_this(), stage](const std::optional<platform::HttpUrlResponse> &,
                                               const QByteArray &data, OptionalError failure) {
                if (failure)
                    return self->finish({}, failure);
                self->answered(stage, data);
            });
    }

    // Only the INIT and FINALIZE answers are read for content; an APPEND answer counts only as
    // success, and STATUS answers are handled in checkStatus.
    void answered(const Stage &stage, const QByteArray &data)
    {
        switch (stage.kind) {
        case Stage::Kind::initial: {
            if (OptionalError parse = platform::jsonParseError(data))
                return finish({}, parse);
            m_mediaID
                = QJsonDocument::fromJson(data).object().value(QLatin1String("media_id_string")).toString();
            if (m_mediaID.isEmpty())
                return finish({}, unexpected(QStringLiteral("The upload answer has no media id.")));
            return sendUploadStage(append(0));
        }
        case Stage::Kind::append:
            // Another segment follows while the bytes sent so far fall short of the size: for
            // 12,000,000 bytes, index 0 (5,000,000) and index 1 (10,000,000) each lead to a
            // further append, and index 2 (15,000,000) leads to FINALIZE, so three segments go
            // out.
            if ((stage.segmentIndex + 1) * TwitterManagerSwift::uploadChunkBytes < m_video.size())
                return sendUploadStage(append(stage.segmentIndex + 1));
            // FINALIZE names only the media id and carries no data.
            return sendUploadStage(Stage {Stage::Kind::finalize, {}, m_mediaID, 0, {}});
        case Stage::Kind::finalize:
            if (OptionalError parse = platform::jsonParseError(data))
                return finish({}, parse);
            return followProcessing(QJsonDocument::fromJson(data).object());
        }
    }

    // Every append carries the whole video; parameters cuts segment `index` out of it when the
    // stage is sent.
    Stage append(qint64 index) const { return Stage {Stage::Kind::append, {}, m_mediaID, index, m_video}; }

    /// A video is usable in a tweet only once Twitter has processed it: wait as told and ask again.
    void followProcessing(const QJsonObject &answer)
    {
        // An answer without processing_info needs no wait, so the media id is ready at once.
        const QJsonValue value = answer.value(QLatin1String("processing_info"));
        if (!value.isObject())
            return finish(m_mediaID, std::nullopt);
        const QJsonObject info = value.toObject();
        const QString state = info.value(QLatin1String("state")).toString();
        if (state == QLatin1String("succeeded"))
            return finish(m_mediaID, std::nullopt);
        if (state == QLatin1String("pending") || state == QLatin1String("in_progress")) {
            // The counter is raised before the test, so the 61st pending answer gives up and at
            // most 60 STATUS requests go out for one upload.
            if (++m_statusChecks > TwitterManagerSwift::maxStatusChecks)
                return finish(
                    {},
                    platform::twitterKitError(platform::TwitterKitError::mediaProcessingFailed,
                                              QStringLiteral("The video is still being processed.")));
            // The server's delay is bounded to 1 to 60 seconds: 120 waits 60, 0 waits 1, and a
            // missing value waits 1.
            const double wait
                = std::clamp(info.value(QLatin1String("check_after_secs")).toDouble(1.0), 1.0, 60.0);
            // The captured self keeps the upload alive through the wait.
            platform::Scheduler::shared().postAfter(platform::seconds(wait),
                                                    [self = shared_from_this()] { self->checkStatus(); });
            return;
        }
        // Any other state, such as a failure, ends the upload with Twitter's message when it sent
        // one, else with a generic message.
        const QString message
            = info.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
        finish({},
               platform::twitterKitError(
                   platform::TwitterKitError::mediaProcessingFailed,
                   message.isEmpty() ? QStringLiteral("The video could not be processed.") : message));
    }

    // STATUS is a signed GET with the command and the media id as parameters; its answer goes back
    // into followProcessing, so the loop runs until a final state or the check limit.
    void checkStatus()
    {
        platform::Error error;
        const auto request = m_client.urlRequestWithMethod(
            QStringLiteral("GET"), m_client.uploadAddress(UploadPath),
            {{QStringLiteral("command"), QStringLiteral("STATUS")}, {QStringLiteral("media_id"), m_mediaID}},
            &error);
        if (!request)
            return finish({}, error);
        m_client.sendTwitterRequest(
            *request,
            [self = shared_from_this()](const std::optional<platform::HttpUrlResponse> &,
                                        const QByteArray &data, OptionalError failure) {
                if (failure)
                    return self->finish({}, failure);
                if (OptionalError parse = platform::jsonParseError(data))
                    return self->finish({}, parse);
                self->followProcessing(QJsonDocument::fromJson(data).object());
            });
    }

    // std::exchange empties m_done before the call, so the completion runs at most once and any
    // later finish does nothing.
    void finish(const QString &mediaID, OptionalError error)
    {
        if (auto done = std::exchange(m_done, nullptr))
            done(mediaID, std::move(error));
    }

    platform::TwitterAPIClient m_client;
    QByteArray m_video;
    Done m_done;
    // Empty until the INIT answer sets it.
    QString m_mediaID;
    // Counts the pending answers seen, against maxStatusChecks.
    int m_statusChecks = 0;
};
} // namespace

// Builds the form fields of one stage; the append stage cuts and Base64-encodes its segment on
// each call.
platform::TwitterParameters TwitterManagerSwift::UploadStage::parameters() const
{
    switch (kind) {
    case Kind::initial:
        // Twitter takes videos above 15 MB only in the asynchronous form that a media category selects.
        return {{QStringLiteral("command"), QStringLiteral("INIT")},
                {QStringLiteral("total_bytes"), totalBytes},
                {QStringLiteral("media_type"), QStringLiteral("video/mp4")},
                {QStringLiteral("media_category"), QStringLiteral("tweet_video")}};
    case Kind::append:
        return {
            {QStringLiteral("command"), QStringLiteral("APPEND")},
            {QStringLiteral("media_id"), mediaID},
            {QStringLiteral("segment_index"), QString::number(segmentIndex)},
            {QStringLiteral("media_data"), QString::fromLatin1(mediaChunk(data, segmentIndex).toBase64())}};
    case Kind::finalize:
        return {{QStringLiteral("command"), QStringLiteral("FINALIZE")},
                {QStringLiteral("media_id"), mediaID}};
    }
    // Reached only by a value outside the three kinds, which yields no fields.
    return {};
}

QByteArray TwitterManagerSwift::UploadStage::mediaChunk(const QByteArray &data, qint64 segmentIndex)
{
    // Data of at most one chunk is sent whole whatever the index; a video of exactly 5,000,000
    // bytes exceeds maxDirectVideoBytes and still goes as this one segment.
    if (data.size() <= uploadChunkBytes)
        return data;
    const qint64 start = segmentIndex * uploadChunkBytes;
    // An index past the end gives an empty segment.
    if (start >= data.size())
        return {};
    // The last segment is shorter: for 12,000,000 bytes and index 2, start is 10,000,000 and the
    // length is 2,000,000.
    return data.mid(start, qMin(start + uploadChunkBytes, qint64(data.size())) - start);
}

QString TwitterManagerSwift::postedText(const QString &text)
{
    // Counts grapheme clusters, so an emoji built from several code points or a letter with
    // combining marks counts as one character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    qsizetype cut = -1; // where the 247th character ends
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        ++characters;
        // 247 characters leave room for the three dots, so a cut text is exactly 250 characters
        // long.
        if (characters == maxTweetLength - 3)
            cut = end;
        // Only a text over 250 characters is cut, and that needs 251 boundaries, so cut has always
        // been set by then; a text of exactly 250 characters is posted whole.
        if (characters > maxTweetLength)
            return text.left(cut) + QStringLiteral("...");
    }
    return text;
}

void TwitterManagerSwift::tweet(const std::optional<QString> &text,
                                const std::optional<platform::Image> &photo,
                                const std::optional<QUrl> &videoURL, Completion completion)
{
    // The text is cut on the caller's thread before the hop to the main queue.
    const QString posted = postedText(text.value_or(QString()));
    platform::MainQueue::async([posted, photo, videoURL, completion = std::move(completion)] {
        postTweet(posted, photo, videoURL, completion);
    });
}

void TwitterManagerSwift::postTweet(const QString &text, const std::optional<platform::Image> &photo,
                                    const std::optional<QUrl> &videoURL, Completion completion)
{
    QByteArray png;
    if (photo && photo->hasBitmap()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A failed encoding clears the bytes, so the tweet falls through to the video or to the
        // text alone instead of failing.
        if (!photo->uprightBitmap().save(&buffer, "PNG"))
            png.clear();
    }
    if (!png.isEmpty()) {
        platform::Error error;
        const std::optional<platform::TwitterAPIClient> client = currentClient(&error);
        if (!client)
            return completion(error);
        client->uploadMedia(png, QStringLiteral("multipart/form-data"),
                            [text, completion](std::optional<QString> mediaID, OptionalError failure) {
                                if (failure)
                                    return completion(failure);
                                // An upload that succeeds without an id still posts, as a tweet
                                // without media.
                                updateStatus(text, mediaID.value_or(QString()), completion);
                            });
        return;
    }
    if (!videoURL)
        return updateStatus(text, {}, completion);
    // A video of several megabytes is read off the main thread.
    platform::DispatchQueue::runInBackground([text, path = videoURL->toLocalFile(), completion] {
        QFile file(path);
        std::optional<QByteArray> video;
        // A URL that is no local file gives an empty path and so ends as a read error.
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
            video = file.readAll();
        // Back on the main queue, because postVideo and the completions run there.
        platform::MainQueue::async([text, video = std::move(video), completion] {
            if (!video)
                return completion(Utils::errorWithMessage(QStringLiteral("The video could not be read.")));
            postVideo(text, *video, completion);
        });
    });
}

void TwitterManagerSwift::postVideo(const QString &text, const QByteArray &video, Completion completion)
{
    platform::Error error;
    const std::optional<platform::TwitterAPIClient> client = currentClient(&error);
    if (!client)
        return completion(error);
    // Videos of up to 4,999,999 bytes go with the kit's own video post, which also sends the text.
    if (video.size() <= maxDirectVideoBytes) {
        client->sendTweetWithText(text, video, completion);
        return;
    }
    // The temporary shared pointer is dropped after start; the upload lives on through the self
    // pointers held by its pending requests.
    std::make_shared<ChunkedUpload>(*client, video,
                                    [text, completion](QString mediaID, OptionalError failure) {
                                        if (failure)
                                            return completion(failure);
                                        updateStatus(text, mediaID, completion);
                                    })
        ->start();
}

void TwitterManagerSwift::updateStatus(const QString &text, const QString &mediaID, Completion completion)
{
    // trim_user asks Twitter for a smaller user object in the answer, which is ignored here
    // anyway.
    platform::TwitterParameters fields {{QStringLiteral("status"), text},
                                        {QStringLiteral("trim_user"), QStringLiteral("true")}};
    // media_ids is sent only with an id, so a text-only tweet carries no empty field.
    if (!mediaID.isEmpty())
        fields.insert(QStringLiteral("media_ids"), mediaID);
    sendPostRequest(platform::TwitterKit::shared().restAddress(UpdatePath), fields, std::move(completion));
}

void TwitterManagerSwift::followUserWithUserID(const QString &userID, bool follow,
                                               Completion completionHandler)
{
    platform::MainQueue::async([userID, follow, completionHandler = std::move(completionHandler)] {
        platform::TwitterParameters fields {{QStringLiteral("user_id"), userID}};
        if (follow)
            fields.insert(QStringLiteral("follow"), QStringLiteral("true"));
        // A follow goes to create with follow=true; an unfollow goes to destroy with only the user
        // id.
        sendPostRequest(platform::TwitterKit::shared().restAddress(follow ? CreatePath : DestroyPath), fields,
                        completionHandler);
    });
}

void TwitterManagerSwift::followUserWithUserID(const QString &userID, Completion completionHandler)
{
    followUserWithUserID(userID, true, std::move(completionHandler));
}

void TwitterManagerSwift::unfollowUserWithUserID(const QString &userID, Completion completionHandler)
{
    followUserWithUserID(userID, false, std::move(completionHandler));
}

void TwitterManagerSwift::sendPostRequest(const QString &url, const platform::TwitterParameters &parameters,
                                          Completion completion)
{
    // The switch is checked on the caller's thread, and the completion then runs at once without
    // any request or queue hop.
    if (TwitterManager::isTwitterAPINotAvailable()) {
        completion(TwitterManager::twitterAPINotAvailableError());
        return;
    }
    platform::MainQueue::async([url, parameters, completion = std::move(completion)] {
        platform::Error error;
        const std::optional<platform::TwitterAPIClient> client = currentClient(&error);
        // With no client, the error from currentClient is reported; with a client but no buildable
        // request, the build error is.
        const std::optional<platform::TwitterURLRequest> request = client
            ? client->urlRequestWithMethod(QStringLiteral("POST"), url, parameters, &error)
            : std::nullopt;
        if (!request)
            return completion(error);
        // A failing status reaches the completion as an error with the status and Twitter's code.
        client->sendTwitterRequest(*request,
                                   [completion](const std::optional<platform::HttpUrlResponse> &,
                                                const QByteArray &,
                                                OptionalError failure) { completion(failure); });
    });
}

} // namespace velmorant
