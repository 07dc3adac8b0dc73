#pragma once

#include "twitter_api_client.h"

#include <memory>

namespace velmorant::platform {

/// Posts a tweet with a video: INIT, APPEND in segments of 5,000,000 bytes, FINALIZE, STATUS while the
/// service processes the video, then the status update with the media id. Each step starts from the
/// answer of the one before; the completion runs once, with the first error or none.
class VideoTweetPost : public std::enable_shared_from_this<VideoTweetPost>
{
public:
    static constexpr qint64 SegmentBytes = 5'000'000;
    /// The service is asked this often at most before a video that stays in processing counts as failed.
    static constexpr int MaxStatusChecks = 100;

    static void start(const TwitterAPIClient &client, const QString &text, const QByteArray &video,
                      TwitterAPIClient::TweetCompletion completion);

    VideoTweetPost(const TwitterAPIClient &client, const QString &text, const QByteArray &video,
                   TwitterAPIClient::TweetCompletion completion);

private:
    using Answer = std::function<void(const QByteArray &data)>;

    void initialize();
    void append(qsizetype index);
    void finalize();
    void checkStatus();
    /// Reads a processing report: waits and asks again, posts, or fails.
    void followProcessing(const QJsonObject &answer);
    void postStatus();
    void send(const std::optional<TwitterURLRequest> &request, const Error &buildError, Answer next);
    void finish(OptionalError error);

    TwitterAPIClient m_client;
    QString m_text;
    QByteArray m_video;
    QString m_mediaID;
    int m_statusChecks = 0;
    TwitterAPIClient::TweetCompletion m_completion;
};

} // namespace velmorant::platform
