// The picture host's videos, as a player fetches them: whole, by byte range, and the addresses that hold
// none.

#include "sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtEndian>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;

namespace {

/// The frame size in a file's first track header (its 16.16 width and height close the box), read
/// without the server's help.
QSize trackFrameSize(const QByteArray &file)
{
    // The four bytes before "tkhd" hold the box's big-endian size. type < 4 covers an absent tag
    // (-1) or no room for that size.
    const qsizetype type = file.indexOf("tkhd");
    if (type < 4)
        return {};
    // end is the box's start (type - 4) plus its size. For example, a box at offset 100 with size
    // 92 has its tag at 104 and ends at 192.
    const qsizetype end = type - 4 + qsizetype(qFromBigEndian<quint32>(file.constData() + type - 4));
    // A size that runs past the file, or is too small to leave eight bytes after the tag, gives an
    // empty QSize.
    if (end > file.size() || end < type + 8)
        return {};
    // Width and height are 16.16 fixed point, so shifting right by 16 keeps the integer part:
    // 0x05000000 gives 1280.
    return QSize(int(qFromBigEndian<quint32>(file.constData() + end - 8) >> 16),
                 int(qFromBigEndian<quint32>(file.constData() + end - 4) >> 16));
}

class VideoHost : public SandboxTest
{
protected:
    /// The first medium of that type ("video", "animated_gif") in the demo account's timeline.
    QJsonObject firstMedium(const QString &type)
    {
        // Reads only one page of up to 200 tweets. It returns an empty object when no medium of
        // that type is found there, and callers check for that.
        const QJsonArray page = client
                                    ->get(Host::Rest, "/1.1/statuses/user_timeline.json",
                                          {{"user_id", QString::number(demo())}, {"count", "200"}})
                                    .json()
                                    .array();
        for (const QJsonValue &tweet : page) {
            for (const QJsonValue &media :
                 tweet.toObject().value("extended_entities").toObject().value("media").toArray()) {
                if (media.toObject().value("type") == type)
                    return media.toObject();
            }
        }
        return {};
    }

    /// The path below the picture host of an address the JSON gives.
    QString pathOf(const QString &url) const
    {
        // An address off the picture host fails the expectation, but its path is still returned.
        EXPECT_TRUE(url.startsWith(sandbox->baseUrl(Host::Images).toString())) << url.toStdString();
        return QUrl(url).path();
    }

    Reply fetch(const QString &path, const QByteArray &range = {})
    {
        // Resolves the path against the host's base URL; an absolute path replaces any base path.
        QNetworkRequest request(sandbox->baseUrl(Host::Images).resolved(QUrl(path)));
        // An empty range sends no Range header at all.
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        return SandboxClient::wait(client->network().get(request));
    }
};

TEST_F(VideoHost, EveryVariantIsAnMp4FileOfTheSizeAndBitRateItsJsonGives)
{
    const QJsonObject video = firstMedium("video");
    ASSERT_FALSE(video.isEmpty());
    const QJsonObject info = video.value("video_info").toObject();
    // The duration also feeds the bit-rate check below.
    const int duration = info.value("duration_millis").toInt();
    // A short clip, and the time its file says it plays.
    EXPECT_GE(duration, 2000);
    EXPECT_LE(duration, 5000);
    const QJsonObject large = video.value("sizes").toObject().value("large").toObject();

    QList<qint64> bitrates;
    for (const QJsonValue &value : info.value("variants").toArray()) {
        const QJsonObject variant = value.toObject();
        EXPECT_EQ(variant.value("content_type"), "video/mp4");
        const QString url = variant.value("url").toString();
        SCOPED_TRACE(url.toStdString());
        const Reply whole = fetch(pathOf(url));
        ASSERT_EQ(whole.status, 200);
        EXPECT_EQ(whole.header("content-type"), "video/mp4");
        EXPECT_EQ(whole.header("accept-ranges"), "bytes");
        EXPECT_EQ(whole.body.mid(4, 4), "ftyp");
        // The URL's WxH directory gives the expected frame size, e.g. /640x360/clip.mp4 gives 640
        // and 360, which must match the file's own track header.
        const QRegularExpressionMatch size = QRegularExpression("/([0-9]+)x([0-9]+)/clip\\.mp4$").match(url);
        ASSERT_TRUE(size.hasMatch());
        EXPECT_EQ(trackFrameSize(whole.body), QSize(size.captured(1).toInt(), size.captured(2).toInt()));
        // Bit rate is bits per second: bytes × 8 × 1000 / milliseconds. For example, 500000 bytes
        // over 4000 ms give 1000000. The qint64 cast keeps the product from overflowing int.
        EXPECT_EQ(variant.value("bitrate").toInteger(), qint64(whole.body.size()) * 8 * 1000 / duration);
        bitrates << variant.value("bitrate").toInteger();
    }
    // The largest first, at the size of the still picture, and the half-sized one after it.
    ASSERT_EQ(bitrates.size(), 2);
    // Variants come in falling bit-rate order.
    EXPECT_GT(bitrates[0], bitrates[1]);
    const QString first = info.value("variants").toArray().at(0).toObject().value("url").toString();
    EXPECT_TRUE(
        first.contains(QStringLiteral("/%1x%2/").arg(large.value("w").toInt()).arg(large.value("h").toInt())))
        << first.toStdString();

    // An animated GIF's one silent file has no bit rate.
    const QJsonObject gif = firstMedium("animated_gif");
    ASSERT_FALSE(gif.isEmpty());
    const QJsonObject gifVariant
        = gif.value("video_info").toObject().value("variants").toArray().at(0).toObject();
    // toInt(-1) tells an absent bitrate (-1) apart from an explicit 0.
    EXPECT_EQ(gifVariant.value("bitrate").toInt(-1), 0);
    const Reply gifFile = fetch(pathOf(gifVariant.value("url").toString()));
    EXPECT_EQ(gifFile.status, 200);
    EXPECT_EQ(gifFile.header("content-type"), "video/mp4");
    EXPECT_EQ(gifFile.body.mid(4, 4), "ftyp");
}

TEST_F(VideoHost, RangesAnswerTheirBytesAndARangePastTheEndIsRefused)
{
    const QJsonObject video = firstMedium("video");
    ASSERT_FALSE(video.isEmpty());
    // Uses the second, smaller variant.
    const QString path = pathOf(video.value("video_info")
                                    .toObject()
                                    .value("variants")
                                    .toArray()
                                    .at(1)
                                    .toObject()
                                    .value("url")
                                    .toString());
    // The whole file, fetched without Range, is the reference every case is sliced from.
    const QByteArray file = fetch(path).body;
    const qint64 size = file.size();
    ASSERT_GT(size, 1000);
    const QByteArray total = "/" + QByteArray::number(size);

    // Each case gives the Range sent, the expected status and Content-Range, and the first and
    // last byte indices the body must equal. For the 416 cases, first 0 and last -1 give mid(0,
    // 0), an empty body. For a 3000-byte file, "bytes=-50" expects "bytes 2950-2999/3000", and an
    // end past the file is clamped to the last byte.
    const struct
    {
        QByteArray range;
        int status;
        QByteArray contentRange; // none: the whole file
        qint64 first;
        qint64 last;
    } cases[] = {
        {"bytes=0-99", 206, "bytes 0-99" + total, 0, 99},
        {"bytes=1000-", 206, "bytes 1000-" + QByteArray::number(size - 1) + total, 1000, size - 1},
        {"bytes=-50", 206,
         "bytes " + QByteArray::number(size - 50) + "-" + QByteArray::number(size - 1) + total, size - 50,
         size - 1},
        {"bytes=10-99999999", 206, "bytes 10-" + QByteArray::number(size - 1) + total, 10, size - 1},
        {"bytes=" + QByteArray::number(size) + "-", 416, "bytes */" + QByteArray::number(size), 0, -1},
        {"bytes=-0", 416, "bytes */" + QByteArray::number(size), 0, -1},
        // Not one satisfiable range a server must honour: the whole file.
        {"bytes=50-10", 200, {}, 0, size - 1},
        {"bytes=0-9,20-29", 200, {}, 0, size - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range.toStdString());
        const Reply reply = fetch(path, c.range);
        EXPECT_EQ(reply.status, c.status);
        // The 200 cases expect no Content-Range, matched by an empty value.
        EXPECT_EQ(reply.header("content-range"), c.contentRange);
        EXPECT_EQ(reply.body, file.mid(c.first, c.last - c.first + 1));
    }
}

TEST_F(VideoHost, AddressesWithoutAVideoAnswer404)
{
    const QJsonObject video = firstMedium("video");
    const QJsonObject gif = firstMedium("animated_gif");
    const QJsonObject photo = firstMedium("photo");
    // All three kinds must appear in the first page, or the addresses below cannot be built.
    ASSERT_FALSE(video.isEmpty() || gif.isEmpty() || photo.isEmpty());
    const QString videoId = video.value("id_str").toString();
    const QString large = pathOf(video.value("video_info")
                                     .toObject()
                                     .value("variants")
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value("url")
                                     .toString());
    // Five addresses shaped like video files that name no file: an unknown id, an unlisted size, a
    // photo's id, a video's id under the GIF path, and a GIF's id under the video path.
    for (const QString &path : {
             QStringLiteral("/ext_tw_video/123/pu/vid/1280x720/clip.mp4"), // no such medium
             QString(large).replace(QRegularExpression("/[0-9]+x[0-9]+/"), "/999x999/"), // no such size
             "/ext_tw_video/" + photo.value("id_str").toString() + "/pu/vid/1280x720/clip.mp4", // a photo
             "/tweet_video/" + videoId + ".mp4", // a video is no GIF
             "/ext_tw_video/" + gif.value("id_str").toString() + "/pu/vid/498x280/clip.mp4",
         }) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(fetch(path).status, 404);
        // A Range header does not change the answer: a missing file gives 404, not 206 or 416.
        EXPECT_EQ(fetch(path, "bytes=0-").status, 404);
    }
}

} // namespace
