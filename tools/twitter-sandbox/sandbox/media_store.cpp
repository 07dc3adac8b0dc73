/*
 * Keeps uploads in a hash keyed by id and moves each one through its life at times the caller
 * supplies. create assigns a rising id and an expiry time, finalize decides whether processing
 * follows, poll advances processing one step per due check, and isUsable decides whether a medium
 * may be attached to a tweet. processingInfo turns the state into the JSON that a status query
 * reports.
 */
#include "media_store.h"

#include "snowflake.h"

namespace velmorant::sandbox {

qint64 MediaUpload::receivedBytes() const
{
    qint64 sum = 0;
    for (const auto &[index, bytes] : segments)
        sum += bytes;
    return sum;
}

bool MediaUpload::segmentsAreConsecutive() const
{
    int expected = 0;
    // std::map visits its keys in ascending order, so the indexes must run 0, 1, 2 and so on; {0,
    // 2} fails at 2, and an empty map passes.
    for (const auto &[index, bytes] : segments) {
        if (index != expected++)
            return false;
    }
    return true;
}

MediaUpload &MediaStore::create(qint64 ownerId, qint64 nowMsecs)
{
    MediaUpload upload;
    // Taking the maximum with m_lastId + 1 keeps ids strictly rising even when the clock stands
    // still or goes back.
    upload.id = std::max(Snowflake::make(nowMsecs, quint32(m_lastId + 7)), m_lastId + 1);
    m_lastId = upload.id;
    upload.ownerId = ownerId;
    // Uploads expire 86400 seconds, one day, after creation.
    upload.expiresMsecs = nowMsecs + ExpirySecs * 1000;
    return *m_uploads.insert(upload.id, upload);
}

MediaUpload *MediaStore::find(qint64 id)
{
    const auto it = m_uploads.find(id);
    return it == m_uploads.end() ? nullptr : &*it;
}

void MediaStore::finalize(MediaUpload &upload, ProcessingScript script, qint64 nowMsecs)
{
    upload.finalized = true;
    upload.script = script;
    // The Instant script skips processing even for media that would be processed asynchronously.
    upload.hasProcessing = upload.isProcessedAsynchronously() && script != ProcessingScript::Instant;
    upload.state = upload.hasProcessing ? MediaUpload::State::Pending : MediaUpload::State::Succeeded;
    upload.nextCheckMsecs = nowMsecs + CheckAfterSecs * 1000;
}

void MediaStore::poll(MediaUpload &upload, qint64 nowMsecs)
{
    // Does nothing for uploads without processing or before their check time.
    if (!upload.hasProcessing || nowMsecs < upload.nextCheckMsecs)
        return;
    switch (upload.state) {
    case MediaUpload::State::Pending:
        // Processing takes at least two due polls; finalized at t=0, a poll at 1000 ms moves it to
        // InProgress due at 2000 ms, and a poll at 2000 ms ends it.
        upload.state = MediaUpload::State::InProgress;
        upload.nextCheckMsecs = nowMsecs + CheckAfterSecs * 1000;
        break;
    case MediaUpload::State::InProgress:
        upload.state = upload.script == ProcessingScript::Failing ? MediaUpload::State::Failed
                                                                  : MediaUpload::State::Succeeded;
        break;
    default:
        break;
    }
}

bool MediaStore::isUsable(qint64 id, qint64 userId, qint64 nowMsecs)
{
    const MediaUpload *upload = find(id);
    // Usable only when finalized, succeeded, unexpired, and owned by the user directly or as an
    // additional owner.
    return upload && upload->finalized && upload->state == MediaUpload::State::Succeeded
        && nowMsecs < upload->expiresMsecs
        && (upload->ownerId == userId || upload->additionalOwners.contains(userId));
}

QJsonObject MediaStore::processingInfo(const MediaUpload &upload, qint64 nowMsecs)
{
    // Rounds the milliseconds left up to whole seconds, never below 0: 1 ms gives 1, 1000 gives 1,
    // 1001 gives 2, and an overdue check gives 0.
    const qint64 checkAfter = std::max<qint64>(0, (upload.nextCheckMsecs - nowMsecs + 999) / 1000);
    switch (upload.state) {
    case MediaUpload::State::Pending:
        return {{"state", "pending"}, {"check_after_secs", checkAfter}};
    case MediaUpload::State::InProgress:
        return {{"state", "in_progress"}, {"check_after_secs", checkAfter}, {"progress_percent", 50}};
    case MediaUpload::State::Succeeded:
        return {{"state", "succeeded"}, {"progress_percent", 100}};
    case MediaUpload::State::Failed:
        return {
            {"state", "failed"},
            {"progress_percent", 50},
            {"error",
             QJsonObject {{"code", 1}, {"name", "InvalidMedia"}, {"message", "Unsupported video format"}}}};
    case MediaUpload::State::Uploading:
        break;
    }
    // An upload still in the Uploading state yields an empty object.
    return {};
}

} // namespace velmorant::sandbox
