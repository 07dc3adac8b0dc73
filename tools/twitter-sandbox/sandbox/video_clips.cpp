/*
 * Finds MP4 clips in a folder whose names give a kind and a frame size, and picks for a wanted
 * frame size and sound the clip nearest first in aspect ratio, then in area. A picked clip has its
 * bytes and its movie length read on first use and kept in the clip. variants builds the paths of
 * a medium's video and gives each sound variant a bit rate from its clip's size and length.
 * contents and durationMillis make the same choice, so a path, its bytes and its duration come
 * from one clip. The MP4 reading walks the top-level boxes to moov, then inside it to mvhd.
 */
#include "video_clips.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>
#include <limits>

namespace velmorant::sandbox {

namespace {
/// The payload of the first box of that type among the boxes `data` holds (an MP4 file's, or those inside a
/// box), or an empty view.
QByteArrayView findBox(QByteArrayView data, const char (&type)[5])
{
    // Each box starts with a 32-bit big-endian size and a four-character type, so the walk stops
    // once fewer than 8 bytes remain.
    qsizetype at = 0;
    while (at + 8 <= data.size()) {
        quint64 size = qFromBigEndian<quint32>(data.data() + at);
        qsizetype header = 8;
        // A size of 1 means a 64-bit size follows the type, which makes the header 16 bytes.
        if (size == 1) {
            if (at + 16 > data.size())
                return {};
            size = qFromBigEndian<quint64>(data.data() + at + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(data.size() - at);
        }
        // A size smaller than its own header, or one that runs past the end, gives up the search
        // rather than looping in place or reading out of bounds.
        if (size < quint64(header) || size > quint64(data.size() - at))
            return {};
        if (data.sliced(at + 4, 4) == QByteArrayView(type, 4))
            return data.sliced(at + header, qsizetype(size) - header);
        at += qsizetype(size);
    }
    return {};
}

/// The length the movie header gives, in milliseconds; 0 when the file has none.
int movieDurationMillis(const QByteArray &file)
{
    const QByteArrayView header = findBox(findBox(file, "moov"), "mvhd");
    if (header.isEmpty())
        return 0;
    const bool wide = header[0] == 1; // version 1: 64-bit times
    // In version 0 the timescale follows the version and flags word and two 32-bit times (4+4+4 =
    // 12); in version 1 the two times are 64-bit (4+8+8 = 20).
    const qsizetype timescaleAt = wide ? 20 : 12;
    // The timescale and the duration after it need 8 bytes, or 12 when the duration is 64-bit.
    if (header.size() < timescaleAt + (wide ? 12 : 8))
        return 0;
    const quint32 timescale = qFromBigEndian<quint32>(header.data() + timescaleAt);
    const quint64 duration = wide ? qFromBigEndian<quint64>(header.data() + timescaleAt + 4)
                                  : qFromBigEndian<quint32>(header.data() + timescaleAt + 4);
    if (timescale == 0)
        return 0;
    // Example: timescale 600 and duration 9000 give 9000 * 1000 / 600 = 15000 ms; the result is
    // capped at the largest int.
    return int(std::min<quint64>(duration * 1000 / timescale, std::numeric_limits<int>::max()));
}

double shape(int width, int height)
{
    // The log of the aspect ratio puts 2:1 and 1:2 at the same distance from square, ln 2 ≈ 0.693
    // either way.
    return std::log(double(width) / double(height));
}
} // namespace

QString VideoClips::builtFolder()
{
    return QStringLiteral(VELMORANT_SANDBOX_CLIP_FOLDER);
}

VideoClips::VideoClips(QString folder)
{
    // A name such as video-1280x720.mp4 gives the kind and the frame size; other names are
    // skipped, and a zero size is dropped so that shape never divides by zero.
    static const QRegularExpression name(QStringLiteral("^(video|gif)-([0-9]+)x([0-9]+)\\.mp4$"));
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = name.match(file);
        if (!match.hasMatch())
            continue;
        Clip clip;
        clip.path = dir.filePath(file);
        clip.sound = match.captured(1) == QLatin1String("video");
        clip.width = match.captured(2).toInt();
        clip.height = match.captured(3).toInt();
        if (clip.width > 0 && clip.height > 0)
            m_clips.append(clip);
    }
}

VideoClips::Clip *VideoClips::clipFor(int width, int height, bool sound)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    Clip *best = nullptr;
    // Pairs compare in order: the log aspect difference first, then the pixel area difference, so
    // among clips of one shape the nearest in size wins, and on a full tie the first in name order
    // stays.
    const auto distance = [&](const Clip &clip) {
        return std::pair(std::abs(shape(clip.width, clip.height) - shape(width, height)),
                         std::abs(qint64(clip.width) * clip.height - qint64(width) * height));
    };
    for (Clip &clip : m_clips) {
        if (clip.sound == sound && (!best || distance(clip) < distance(*best)))
            best = &clip;
    }
    // A clip is read at most once, even when the read fails; a failed read leaves bytes empty, and
    // then the clip is never returned.
    if (best && !best->loaded) {
        best->loaded = true;
        QFile file(best->path);
        if (file.open(QIODevice::ReadOnly))
            best->bytes = file.readAll();
        best->durationMillis = movieDurationMillis(best->bytes);
    }
    return best && !best->bytes.isEmpty() ? best : nullptr;
}

QList<VideoVariant> VideoClips::variants(const MediaRecord &media)
{
    const auto variant = [&](const QString &path, int width, int height, bool sound) {
        VideoVariant v {path, width, height, 0};
        // The file's own rate: its bits over its length, so that a client choosing by bit rate chooses
        // by what it will download.
        const Clip *clip = sound ? clipFor(width, height, true) : nullptr;
        if (clip && clip->durationMillis > 0)
            v.bitrate = qint64(clip->bytes.size()) * 8 * 1000 / clip->durationMillis;
        return v;
    };
    switch (media.kind) {
    case MediaRecord::Kind::Photo:
        return {};
    case MediaRecord::Kind::AnimatedGif:
        return {
            variant(QStringLiteral("/tweet_video/%1.mp4").arg(media.id), media.width, media.height, false)};
    case MediaRecord::Kind::Video:
        break;
    }
    // The second path halves width and height with integer division, so it may pick another,
    // smaller clip and gets its own bit rate.
    const QString base = QStringLiteral("/ext_tw_video/%1/pu/vid/%2x%3/clip.mp4");
    return {variant(base.arg(media.id).arg(media.width).arg(media.height), media.width, media.height, true),
            variant(base.arg(media.id).arg(media.width / 2).arg(media.height / 2), media.width / 2,
                    media.height / 2, true)};
}

QByteArray VideoClips::contents(const MediaRecord &media, const VideoVariant &variant)
{
    // Sound is chosen from the medium's kind, the same way variants chose it, so the bytes match
    // the variant's bit rate.
    const Clip *clip = clipFor(variant.width, variant.height, media.kind != MediaRecord::Kind::AnimatedGif);
    return clip ? clip->bytes : QByteArray();
}

int VideoClips::durationMillis(const MediaRecord &media)
{
    // The medium's full frame size is used, so this is the length of the clip behind the first,
    // largest variant.
    const Clip *clip = clipFor(media.width, media.height, media.kind != MediaRecord::Kind::AnimatedGif);
    return clip ? clip->durationMillis : 0;
}

} // namespace velmorant::sandbox
