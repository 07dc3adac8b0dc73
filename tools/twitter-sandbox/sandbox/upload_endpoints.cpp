/*
 * Serves the media upload route on the upload host: a POST without a command stores one picture at
 * once, while INIT, APPEND and FINALIZE build an upload in segments and a GET with STATUS polls
 * its processing. INIT creates the upload in the media store with its type, category, declared
 * size and extra owners; APPEND records each segment's size by index; FINALIZE checks that the
 * sizes add up and starts processing by the script in the settings. Each later step finds the
 * upload through ownUpload, so it must belong to the caller and be unexpired. Segment sizes are
 * recorded, not the bytes.
 */
#include "upload_endpoints.h"

#include "api_error.h"
#include "media_store.h"
#include "request_context.h"
#include "request_log.h"
#include "router.h"
#include "sandbox_settings.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonObject>

namespace velmorant::sandbox {

namespace {
constexpr qint64 MaxImageBytes = 5 * 1024 * 1024;
constexpr qint64 MaxSegmentBytes = UploadEndpoints::MaxSegmentBytes;
constexpr qint64 MaxVideoBytes = 512LL * 1024 * 1024;
// Videos and GIFs uploaded without a media_category are processed at once, with the smaller limit.
constexpr qint64 MaxSynchronousBytes = 15 * 1024 * 1024;
constexpr int MaxSegmentIndex = 999;

/// The bytes of "media" (raw, counted as they come: Base64 text there counts as text) or "media_data"
/// (Base64, decoded); none when neither or both are given.
std::optional<QByteArray> mediaBytes(const RequestContext &context)
{
    const std::optional<QByteArray> raw = context.fields.bytes("media");
    const std::optional<QByteArray> encoded = context.fields.bytes("media_data");
    // Sending both fields is refused just like sending neither.
    if (raw.has_value() == encoded.has_value())
        return std::nullopt;
    if (raw)
        return raw;
    // Callers check the size of the decoded bytes, not of the text: 8 Base64 characters count as 6
    // bytes.
    return QByteArray::fromBase64(*encoded);
}

QJsonObject idFields(const MediaUpload &upload, qint64 nowMsecs)
{
    // expires_after_secs truncates and never goes negative: 90500 ms left gives 90, an expiry
    // already past gives 0.
    return {{"media_id", QJsonValue(upload.id)},
            {"media_id_string", QString::number(upload.id)},
            {"expires_after_secs", std::max<qint64>(0, (upload.expiresMsecs - nowMsecs) / 1000)}};
}

/// The upload named by "media_id" if this user may continue it.
MediaUpload *ownUpload(RequestContext &context)
{
    const std::optional<qint64> id = context.id("media_id");
    MediaUpload *upload = id ? context.services.media.find(*id) : nullptr;
    // An expired upload and one the caller neither owns nor co-owns look the same as a missing
    // one, so callers answer all three with Invalid mediaId.
    if (!upload || context.nowMsecs >= upload->expiresMsecs
        || (upload->ownerId != context.userId() && !upload->additionalOwners.contains(context.userId())))
        return nullptr;
    return upload;
}

HttpResponse simpleUpload(RequestContext &context)
{
    const std::optional<QByteArray> bytes = mediaBytes(context);
    if (!bytes)
        return ApiError::uploadError(400, "media parameter is missing.");
    if (bytes->size() > MaxImageBytes)
        return ApiError::uploadError(400, QStringLiteral("File size exceeds %1 bytes.").arg(MaxImageBytes));
    // QBuffer needs a non-const array, hence the copy; the picture is accepted only when the
    // reader names a format and a valid size.
    QByteArray copy = *bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const QByteArray format = reader.format();
    if (format.isEmpty() || !size.isValid())
        return ApiError::uploadError(400, "media type unrecognized.");
    MediaUpload &upload = context.services.media.create(context.userId(), context.nowMsecs);
    // Qt names JPEG "jpg", which becomes image/jpeg; other formats keep Qt's name, so png gives
    // image/png.
    upload.mediaType = QStringLiteral("image/") + QString::fromLatin1(format == "jpg" ? "jpeg" : format);
    upload.imageType = upload.mediaType;
    upload.totalBytes = bytes->size();
    // The whole picture is recorded as segment 0, making it look like a one-segment upload, and it
    // is finalized with the Instant script whatever the settings say.
    upload.segments[0] = bytes->size();
    upload.width = size.width();
    upload.height = size.height();
    context.services.media.finalize(upload, ProcessingScript::Instant, context.nowMsecs);
    QJsonObject answer = idFields(upload, context.nowMsecs);
    answer.insert("size", upload.totalBytes);
    answer.insert("image",
                  QJsonObject {{"image_type", upload.imageType}, {"w", upload.width}, {"h", upload.height}});
    return ApiError::json(200, answer);
}

/// The types the upload host takes; any other is refused at INIT, before a byte is sent.
bool isRecognizedMediaType(const QString &type)
{
    static const QStringList types {"image/jpeg", "image/png", "image/gif",      "image/webp",
                                    "image/bmp",  "video/mp4", "video/quicktime"};
    return types.contains(type, Qt::CaseInsensitive);
}

HttpResponse init(RequestContext &context)
{
    bool ok = false;
    const qint64 total = context.text("total_bytes").value_or(QString()).toLongLong(&ok);
    // Media types are case-insensitive: kept lower-cased, so that "VIDEO/MP4" is classed as the video it is.
    const QString type = context.text("media_type").value_or(QString()).trimmed().toLower();
    // A total_bytes that is missing, not a number, zero or negative fails this one check.
    if (!ok || total <= 0)
        return ApiError::uploadError(400, "total_bytes parameter is invalid.");
    if (type.isEmpty())
        return ApiError::uploadError(400, "media_type parameter is missing.");
    if (!isRecognizedMediaType(type))
        return ApiError::uploadError(400, "media type unrecognized.");
    const QString category = context.text("media_category").value_or(QString());
    const bool video = type.startsWith(QLatin1String("video/"));
    const bool gif = type == QLatin1String("image/gif");
    // A video with any media_category may reach 512 MB; a video without one, or a GIF, 15 MB; any
    // other picture 5 MB. A 20 MB video/mp4 thus passes only when a category is given.
    const qint64 limit = video && !category.isEmpty() ? MaxVideoBytes
        : video || gif                                ? MaxSynchronousBytes
                                                      : MaxImageBytes;
    if (total > limit)
        return ApiError::uploadError(400, "File size exceeds the limit for this media type.");
    MediaUpload &upload = context.services.media.create(context.userId(), context.nowMsecs);
    upload.mediaType = type;
    upload.category = category;
    upload.totalBytes = total;
    // Additional owners may later append to, finalize and poll this upload, as ownUpload lets
    // them.
    for (const qint64 owner : context.idList("additional_owners"))
        upload.additionalOwners.insert(owner);
    context.log.notes.insert("media_id", QString::number(upload.id));
    return ApiError::json(202, idFields(upload, context.nowMsecs));
}

HttpResponse append(RequestContext &context)
{
    MediaUpload *upload = ownUpload(context);
    // Once finalized, an upload takes no more segments.
    if (!upload || upload->finalized)
        return ApiError::uploadError(400, "Invalid mediaId.");
    bool ok = false;
    const int index = context.text("segment_index").value_or(QString()).toInt(&ok);
    if (!ok || index < 0 || index > MaxSegmentIndex)
        return ApiError::uploadError(400, "Segment index must be between 0 and 999 inclusive.");
    const std::optional<QByteArray> bytes = mediaBytes(context);
    if (!bytes)
        return ApiError::uploadError(400, "media parameter is missing.");
    // The segment is noted in the log before its size is checked, so a refused oversized segment
    // still shows its index and size.
    context.log.notes.insert("segment_index", index);
    context.log.notes.insert("segment_bytes", qint64(bytes->size()));
    if (bytes->size() > MaxSegmentBytes)
        return ApiError::uploadError(400,
                                     QStringLiteral("Segment size exceeds %1 bytes.").arg(MaxSegmentBytes));
    // Sending an index again replaces its earlier size rather than adding to it.
    upload->segments[index] = bytes->size();
    return HttpResponse::withBody(204, {}, {});
}

HttpResponse finalize(RequestContext &context)
{
    MediaUpload *upload = ownUpload(context);
    if (!upload)
        return ApiError::uploadError(400, "Invalid mediaId.");
    // A second FINALIZE skips the checks and the processing start and reports the upload's current
    // state again.
    if (!upload->finalized) {
        // Segments 0 and 2 without 1 fail here; segments of 3 and 4 MB against a declared 8 MB
        // pass here and fail the sum check below.
        if (!upload->segmentsAreConsecutive())
            return ApiError::uploadError(400, "Segments must be numbered from 0 without a gap.");
        if (upload->receivedBytes() != upload->totalBytes)
            return ApiError::uploadError(400, "Segments do not add up to provided total file size.");
        context.services.media.finalize(*upload, context.services.settings.processing, context.nowMsecs);
    }
    QJsonObject answer = idFields(*upload, context.nowMsecs);
    answer.insert("size", upload->totalBytes);
    if (upload->isVideo() || upload->isAnimatedGif())
        answer.insert("video", QJsonObject {{"video_type", upload->mediaType}});
    if (upload->hasProcessing)
        answer.insert("processing_info", MediaStore::processingInfo(*upload, context.nowMsecs));
    return ApiError::json(201, answer);
}

HttpResponse status(RequestContext &context)
{
    MediaUpload *upload = ownUpload(context);
    // Polling advances processing to the request's time before it is reported.
    if (!upload || !upload->finalized)
        return ApiError::uploadError(400, "Invalid mediaId.");
    context.services.media.poll(*upload, context.nowMsecs);
    QJsonObject answer = idFields(*upload, context.nowMsecs);
    if (upload->hasProcessing)
        answer.insert("processing_info", MediaStore::processingInfo(*upload, context.nowMsecs));
    return ApiError::json(200, answer);
}

HttpResponse upload(RequestContext &context)
{
    if (context.fields.isBodyUnreadable())
        return ApiError::uploadError(400, "The body could not be read.");
    const QString command = context.text("command").value_or(QString());
    if (!command.isEmpty())
        context.log.notes.insert("command", command);
    if (const std::optional<QString> id = context.text("media_id"))
        context.log.notes.insert("media_id", *id);
    // GET serves only STATUS, and commands are compared case-sensitively, so "init" is an invalid
    // command.
    if (context.http.method == "GET")
        return command == "STATUS" ? status(context) : ApiError::uploadError(400, "Invalid command.");
    if (command.isEmpty())
        return simpleUpload(context);
    if (command == "INIT")
        return init(context);
    if (command == "APPEND")
        return append(context);
    if (command == "FINALIZE")
        return finalize(context);
    return ApiError::uploadError(400, "Invalid command.");
}
} // namespace

void UploadEndpoints::install(Router &router)
{
    // The empty family keeps uploads out of rate limiting, since handle skips routes without one.
    router.add(Host::Upload, {"GET", "POST"}, "/1.1/media/upload\\.json", Signing::AccessToken, {}, upload);
}

} // namespace velmorant::sandbox
