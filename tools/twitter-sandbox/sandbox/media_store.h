#pragma once

#include "sandbox_settings.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <map>

namespace velmorant::sandbox {

/// An uploaded medium: a simple upload, or a chunked one from INIT through FINALIZE and processing.
struct MediaUpload
{
    enum class State { Uploading, Pending, InProgress, Succeeded, Failed };

    qint64 id = 0;
    qint64 ownerId = 0;
    QSet<qint64> additionalOwners;
    QString mediaType;
    QString category;
    qint64 totalBytes = 0;
    std::map<int, qint64> segments; // index -> bytes received
    bool finalized = false;
    bool hasProcessing = false;
    ProcessingScript script = ProcessingScript::Normal;
    State state = State::Uploading;
    qint64 nextCheckMsecs = 0;
    qint64 expiresMsecs = 0;
    int width = 0;
    int height = 0;
    QString imageType; // "image/png", ...

    qint64 receivedBytes() const;
    /// Whether the segments are 0, 1, 2, ... without a gap.
    bool segmentsAreConsecutive() const;
    bool isVideo() const { return mediaType.startsWith(QLatin1String("video/")); }
    bool isAnimatedGif() const
    {
        return mediaType == QLatin1String("image/gif")
            && category.compare(QLatin1String("tweet_gif"), Qt::CaseInsensitive) == 0;
    }
    /// Processing after FINALIZE happens only for videos and animated GIFs whose INIT named a
    /// media_category; others are finished at FINALIZE (the synchronous form, with smaller limits).
    bool isProcessedAsynchronously() const
    {
        return (isVideo() || mediaType == QLatin1String("image/gif")) && !category.isEmpty();
    }
};

/// Uploaded media and their processing, on the server clock.
class MediaStore
{
public:
    static constexpr qint64 ExpirySecs = 86400;
    static constexpr qint64 CheckAfterSecs = 1;

    MediaUpload &create(qint64 ownerId, qint64 nowMsecs);
    MediaUpload *find(qint64 id);
    /// Finalizes an upload: asynchronous ones enter processing (unless the script is Instant), others
    /// succeed.
    void finalize(MediaUpload &upload, ProcessingScript script, qint64 nowMsecs);
    /// A STATUS poll: moves processing one step on once its check time has come.
    void poll(MediaUpload &upload, qint64 nowMsecs);
    /// Whether the user may attach the medium to a tweet now.
    bool isUsable(qint64 id, qint64 userId, qint64 nowMsecs);
    /// {"state", "check_after_secs" | "progress_percent" | "error"} of an upload in processing.
    static QJsonObject processingInfo(const MediaUpload &upload, qint64 nowMsecs);

private:
    QHash<qint64, MediaUpload> m_uploads;
    qint64 m_lastId = 0;
};

} // namespace velmorant::sandbox
