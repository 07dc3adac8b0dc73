#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"
#include "platform/twitterkit/twitter_api_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmorant {

using platform::OptionalError;

/// The app's writing side towards Twitter: tweets with a text and a photo or a video, and following. It
/// has no state; each operation signs its requests for the signed-in user and ends in one completion with
/// the error, or none. Twitter's error answers reach the completion as errors of the kit's API domain with
/// Twitter's code and the HTTP status. Completions run on the main thread.
class TwitterManagerSwift
{
public:
    using Completion = std::function<void(OptionalError error)>;

    /// The longest text sent, in user-perceived characters.
    static constexpr int maxTweetLength = 250;
    /// Videos up to this size go with the kit's own video post; larger ones through the chunked upload.
    static constexpr qint64 maxDirectVideoBytes = 4'999'999;
    static constexpr qint64 uploadChunkBytes = 5'000'000;
    /// How often a processing video is asked about at most before the posting gives up.
    static constexpr int maxStatusChecks = 60;

    /// One request of the chunked upload.
    struct UploadStage
    {
        enum class Kind { initial, append, finalize };
        Kind kind = Kind::initial;
        QString totalBytes; // initial
        QString mediaID; // append, finalize
        qint64 segmentIndex = 0; // append
        QByteArray data; // append: the whole video

        /// The form fields of the stage; an append carries its segment in Base64 under "media_data".
        platform::TwitterParameters parameters() const;
        /// The segment of an append: the whole data up to one chunk, else chunk `segmentIndex`.
        static QByteArray mediaChunk(const QByteArray &data, qint64 segmentIndex);
    };

    /// Posts a tweet: the text (none: empty) cut to 250 characters, with the photo when one is given and
    /// can be encoded as PNG, else with the video of the file when one is given, else alone.
    static void tweet(const std::optional<QString> &text, const std::optional<platform::Image> &photo,
                      const std::optional<QUrl> &videoURL, Completion completion);
    static void followUserWithUserID(const QString &userID, bool follow, Completion completionHandler);
    static void followUserWithUserID(const QString &userID, Completion completionHandler);
    static void unfollowUserWithUserID(const QString &userID, Completion completionHandler);

    /// The text as posted: longer than 250 characters, its first 247 followed by "...".
    static QString postedText(const QString &text);

private:
    static void postTweet(const QString &text, const std::optional<platform::Image> &photo,
                          const std::optional<QUrl> &videoURL, Completion completion);
    static void postVideo(const QString &text, const QByteArray &video, Completion completion);
    static void updateStatus(const QString &text, const QString &mediaID, Completion completion);
    static void sendPostRequest(const QString &url, const platform::TwitterParameters &parameters,
                                Completion completion);
};

} // namespace velmorant
