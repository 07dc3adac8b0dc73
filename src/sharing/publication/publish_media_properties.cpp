/*
 * Maps media types to and from their raw integers and display names, and lists every case in
 * declaration order.
 */
#include "publish_media_properties.h"

namespace velmorant::media_type {

std::optional<MediaType> fromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return MediaType::photo;
    case 1:
        return MediaType::video;
    default:
        return std::nullopt;
    }
}

QString displayName(MediaType type)
{
    // Any value other than video reads as Photo.
    return type == MediaType::video ? QStringLiteral("Video") : QStringLiteral("Photo");
}

QList<MediaType> allCases()
{
    return {MediaType::photo, MediaType::video};
}

} // namespace velmorant::media_type
