/*
 * Serves tweet videos on the picture host at the two path shapes that VideoClips::variants makes,
 * whole or by one byte range. A request goes from the id captured in the path to the tweet holding
 * that medium, then to the variant whose path equals the request path exactly. So only addresses
 * in the variants list are served. ByteRange turns the Range header into whole, part or
 * unsatisfiable, and serveVideo answers these with 200, 206 or 416.
 */
#include "video_endpoints.h"

#include "request_context.h"
#include "router.h"
#include "video_clips.h"
#include "world.h"

#include <QRegularExpression>

namespace velmorant::sandbox {

namespace {
HttpResponse notFound()
{
    return HttpResponse::withBody(404, "text/plain", "Not Found");
}

/// What a Range header asks of a body of `size` bytes: the whole body when there is no header or one
/// that is not a single byte range (a server may ignore it), else the bytes [first, last], or nothing
/// when the range lies wholly past the end.
struct ByteRange
{
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    // first and last are inclusive byte offsets, set only for Part.
    qint64 first = 0;
    qint64 last = 0;

    static ByteRange read(const QByteArray &header, qint64 size)
    {
        // Only one range matches; a list of ranges with commas fails the match and gets the whole
        // body.
        static const QRegularExpression single(QStringLiteral("^\\s*bytes\\s*=\\s*([0-9]*)-([0-9]*)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = single.match(QString::fromLatin1(header));
        if (header.isEmpty() || !match.hasMatch())
            return {};
        const QString from = match.captured(1);
        const QString to = match.captured(2);
        bool fromOk = true;
        bool toOk = true;
        // A number too large for 64 bits fails to convert, which also falls back to the whole
        // body.
        const qint64 a = from.isEmpty() ? 0 : from.toLongLong(&fromOk);
        const qint64 b = to.isEmpty() ? 0 : to.toLongLong(&toOk);
        if (!fromOk || !toOk || (from.isEmpty() && to.isEmpty())
            || (!to.isEmpty() && !from.isEmpty() && b < a))
            return {};
        // Example: bytes=-500 of a 2000-byte body gives 1500-1999; a suffix longer than the body
        // gives 0-1999 as a part.
        if (from.isEmpty()) {
            // The last b bytes.
            if (b == 0 || size == 0)
                return {Kind::Unsatisfiable};
            return {Kind::Part, std::max<qint64>(0, size - b), size - 1};
        }
        // A start at or past the end cannot be served, which answers 416.
        if (a >= size)
            return {Kind::Unsatisfiable};
        // Example: bytes=100- of 2000 bytes gives 100-1999, and bytes=100-5000 is cut to 100-1999.
        return {Kind::Part, a, to.isEmpty() ? size - 1 : std::min(b, size - 1)};
    }
};

HttpResponse serveVideo(RequestContext &context)
{
    // The captured id is the medium's id, which is also the key that finds its tweet.
    const std::optional<qint64> id = RequestContext::parseId(context.captures.value(0));
    const TweetRecord *tweet = id ? context.services.world.tweets().tweetWithMedia(*id) : nullptr;
    if (!tweet)
        return notFound();
    const QString path = QString::fromUtf8(context.http.path);
    for (const MediaRecord &media : tweet->media) {
        if (media.id != *id)
            continue;
        for (const VideoVariant &variant : context.services.clips.variants(media)) {
            if (variant.path != path)
                continue;
            const QByteArray file = context.services.clips.contents(media, variant);
            if (file.isEmpty())
                return notFound();
            const qint64 size = file.size();
            // The file is not empty here, so a Part range has first ≤ last < size and the slice
            // stays inside the file.
            const ByteRange range = ByteRange::read(context.http.headers.value("Range"), size);
            HttpResponse response;
            response.headers.add("content-type", "video/mp4");
            response.headers.add("accept-ranges", "bytes");
            switch (range.kind) {
            case ByteRange::Kind::Whole:
                response.body = file;
                break;
            case ByteRange::Kind::Part:
                response.status = 206;
                response.headers.add(
                    "content-range",
                    QStringLiteral("bytes %1-%2/%3").arg(range.first).arg(range.last).arg(size).toLatin1());
                response.body = file.sliced(range.first, range.last - range.first + 1);
                break;
            case ByteRange::Kind::Unsatisfiable:
                response.status = 416;
                response.headers.add("content-range", "bytes */" + QByteArray::number(size));
                break;
            }
            return response;
        }
    }
    return notFound();
}
} // namespace

void VideoEndpoints::install(Router &router)
{
    // Only the medium id is captured; the frame size in the path is checked through the exact
    // comparison with the variants' paths.
    router.add(Host::Images, {"GET"}, "/ext_tw_video/([0-9]+)/pu/vid/[0-9]+x[0-9]+/clip\\.mp4", Signing::None,
               {}, serveVideo);
    router.add(Host::Images, {"GET"}, "/tweet_video/([0-9]+)\\.mp4", Signing::None, {}, serveVideo);
}

} // namespace velmorant::sandbox
