/*
 * Posts a tweet with a video as a chain of requests to the upload and status endpoints, each
 * started from the answer of the one before. Every step builds its request through the client and
 * hands it to send, which ends the chain on a build or transport error and otherwise calls that
 * step's continuation. The media id from INIT is shared by every later step, and m_statusChecks
 * counts the processing reports seen while waiting. The object stays alive only through the shared
 * pointers captured by send's callback and by the scheduled status check. finish delivers the
 * outcome once.
 */
#include "video_tweet_post.h"

#include "platform/dispatch/scheduler.h"
#include "twitter_kit_errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace velmorant::platform {

namespace {
const QString UpdatePath = QStringLiteral("/1.1/statuses/update.json");

Error unexpected(const QString &what)
{
    return twitterKitError(TwitterKitError::unexpectedAnswer, what);
}
} // namespace

void VideoTweetPost::start(const TwitterAPIClient &client, const QString &text, const QByteArray &video,
                           TwitterAPIClient::TweetCompletion completion)
{
    // The object must be owned by a shared_ptr before initialize runs, because send calls
    // shared_from_this. This temporary is dropped when the statement ends, leaving the pending
    // request's callback as the owner.
    std::make_shared<VideoTweetPost>(client, text, video, std::move(completion))->initialize();
}

VideoTweetPost::VideoTweetPost(const TwitterAPIClient &client, const QString &text, const QByteArray &video,
                               TwitterAPIClient::TweetCompletion completion)
    : m_client(client)
    , m_text(text)
    , m_video(video)
    , m_completion(std::move(completion))
{
}

void VideoTweetPost::send(const std::optional<TwitterURLRequest> &request, const Error &buildError,
                          Answer next)
{
    // A request the client could not build ends the post with the error the builder wrote into
    // buildError.
    if (!request) {
        finish(buildError);
        return;
    }
    m_client.sendTwitterRequest(
        *request,
        [self = shared_from_this(), next = std::move(next)](const std::optional<HttpUrlResponse> &,
                                                            const QByteArray &data, OptionalError error) {
            // Any error stops the chain before the next step runs; the response object itself is
            // never looked at.
            if (error)
                self->finish(error);
            else
                next(data);
        });
}

void VideoTweetPost::initialize()
{
    Error error;
    const auto request = m_client.urlRequestWithMethod(
        QStringLiteral("POST"), m_client.uploadAddress(TwitterAPIClient::MediaUploadPath),
        {{QStringLiteral("command"), QStringLiteral("INIT")},
         {QStringLiteral("total_bytes"), QString::number(m_video.size())},
         {QStringLiteral("media_type"), QStringLiteral("video/mp4")},
         {QStringLiteral("media_category"), QStringLiteral("tweet_video")}},
        &error);
    send(request, error, [this](const QByteArray &data) {
        if (OptionalError parse = jsonParseError(data))
            return finish(parse);
        // A missing or non-string media_id_string reads as an empty string, which ends the post as
        // an unexpected answer.
        m_mediaID = QJsonDocument::fromJson(data).object().value(QLatin1String("media_id_string")).toString();
        if (m_mediaID.isEmpty())
            return finish(unexpected(QStringLiteral("The upload answer has no media id.")));
        append(0);
    });
}

void VideoTweetPost::append(qsizetype index)
{
    Error error;
    // Each segment is the slice at index × SegmentBytes; mid returns a shorter slice for the last
    // segment.
    const auto request = m_client.multipartRequest(
        m_client.uploadAddress(TwitterAPIClient::MediaUploadPath),
        {{QStringLiteral("command"), "APPEND", {}, {}},
         {QStringLiteral("media_id"), m_mediaID.toUtf8(), {}, {}},
         {QStringLiteral("segment_index"), QByteArray::number(index), {}, {}},
         {QStringLiteral("media"), m_video.mid(index * SegmentBytes, SegmentBytes), QStringLiteral("blob"),
          "application/octet-stream"}},
        &error);
    send(request, error, [this, index](const QByteArray &) {
        // For a 12,000,000-byte video, segments 0, 1 and 2 are sent, and after segment 2,
        // 15,000,000 is not below 12,000,000, so FINALIZE follows. A video of exactly 10,000,000
        // bytes sends two segments. An empty video still sends segment 0 with no bytes. The APPEND
        // answer body is ignored.
        if ((index + 1) * SegmentBytes < m_video.size())
            append(index + 1);
        else
            finalize();
    });
}

void VideoTweetPost::finalize()
{
    Error error;
    const auto request = m_client.urlRequestWithMethod(
        QStringLiteral("POST"), m_client.uploadAddress(TwitterAPIClient::MediaUploadPath),
        {{QStringLiteral("command"), QStringLiteral("FINALIZE")}, {QStringLiteral("media_id"), m_mediaID}},
        &error);
    send(request, error, [this](const QByteArray &data) {
        if (OptionalError parse = jsonParseError(data))
            return finish(parse);
        // FINALIZE and STATUS answers go through the same reader, so the two alternate until
        // processing ends.
        followProcessing(QJsonDocument::fromJson(data).object());
    });
}

void VideoTweetPost::checkStatus()
{
    Error error;
    const auto request = m_client.urlRequestWithMethod(
        QStringLiteral("GET"), m_client.uploadAddress(TwitterAPIClient::MediaUploadPath),
        {{QStringLiteral("command"), QStringLiteral("STATUS")}, {QStringLiteral("media_id"), m_mediaID}},
        &error);
    send(request, error, [this](const QByteArray &data) {
        if (OptionalError parse = jsonParseError(data))
            return finish(parse);
        followProcessing(QJsonDocument::fromJson(data).object());
    });
}

void VideoTweetPost::followProcessing(const QJsonObject &answer)
{
    const QJsonValue info = answer.value(QLatin1String("processing_info"));
    // An answer without a processing_info object means there is nothing to wait for.
    if (!info.isObject())
        return postStatus();
    const QString state = info.toObject().value(QLatin1String("state")).toString();
    if (state == QLatin1String("succeeded"))
        return postStatus();
    if (state == QLatin1String("pending") || state == QLatin1String("in_progress")) {
        // The counter is raised before the test. A pending answer to the 100th STATUS request
        // makes 101 and fails, so at most 100 STATUS requests are sent.
        if (++m_statusChecks > MaxStatusChecks)
            return finish(twitterKitError(TwitterKitError::mediaProcessingFailed,
                                          QStringLiteral("The video is still being processed.")));
        // A missing or non-numeric check_after_secs waits 1 second; a negative one becomes 0 and
        // 120 becomes 60.
        const double wait
            = std::clamp(info.toObject().value(QLatin1String("check_after_secs")).toDouble(1.0), 0.0, 60.0);
        // The captured self keeps the post alive while nothing else holds it during the wait.
        Scheduler::shared().postAfter(seconds(wait), [self = shared_from_this()] { self->checkStatus(); });
        return;
    }
    // Any other state, such as "failed", an unknown word or a missing state, ends the post with
    // the service's message, or with the fixed text when it gives none.
    const QString message
        = info.toObject().value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
    finish(
        twitterKitError(TwitterKitError::mediaProcessingFailed,
                        message.isEmpty() ? QStringLiteral("The video could not be processed.") : message));
}

void VideoTweetPost::postStatus()
{
    Error error;
    const auto request = m_client.urlRequestWithMethod(
        QStringLiteral("POST"), m_client.restAddress(UpdatePath),
        {{QStringLiteral("status"), m_text}, {QStringLiteral("media_ids"), m_mediaID}}, &error);
    // The status update's answer body is not read; any answer without an error counts as success.
    send(request, error, [this](const QByteArray &) { finish(std::nullopt); });
}

void VideoTweetPost::finish(OptionalError error)
{
    // After the first call the completion is empty, so every later finish does nothing.
    if (!m_completion)
        return;
    // The completion is moved into a local and set to null explicitly, since a moved-from
    // std::function has no guaranteed state. A finish reached from inside the completion then
    // finds nothing to run.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    completion(error);
}

} // namespace velmorant::platform
