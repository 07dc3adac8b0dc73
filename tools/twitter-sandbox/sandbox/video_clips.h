#pragma once

#include "tweet_record.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant::sandbox {

/// One address a tweet's video is served at, with what its JSON variant says of it.
struct VideoVariant
{
    QString path; // below the picture host
    int width = 0;
    int height = 0;
    /// Bits a second of the file served there; 0 for an animated GIF, which Twitter gives none.
    qint64 bitrate = 0;
};

/// The video files the picture host serves: short MP4 clips (H.264, and AAC sound except for animated
/// GIFs) made when the sandbox is built, one per frame size that tweets use. A video of another size plays
/// the clip closest to it in shape. Files are read when first needed and kept.
class VideoClips
{
public:
    /// The folder the build writes the clips to.
    static QString builtFolder();
    explicit VideoClips(QString folder = builtFolder());

    /// The addresses of a medium's video, largest first; none for a photo.
    QList<VideoVariant> variants(const MediaRecord &media);
    /// The bytes served at a variant; empty when no clip can be read.
    QByteArray contents(const MediaRecord &media, const VideoVariant &variant);
    /// How long the medium's video plays, in milliseconds, as its file says; 0 without a file.
    int durationMillis(const MediaRecord &media);

private:
    struct Clip
    {
        QString path;
        int width = 0;
        int height = 0;
        bool sound = false;
        bool loaded = false;
        QByteArray bytes;
        int durationMillis = 0;
    };
    /// The clip for a frame size, loaded; null when there is none.
    Clip *clipFor(int width, int height, bool sound);

    QList<Clip> m_clips;
};

} // namespace velmorant::sandbox
