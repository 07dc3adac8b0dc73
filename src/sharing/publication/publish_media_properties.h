#pragma once

#include "core/utils/platform_kind.h"
#include "platform/foundation/error.h"
#include "platform/images/image.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace velmorant {

/// The kinds of media a publication can offer. The display name makes the names of the type control's
/// images and the "Type" of the publication events.
enum class MediaType { photo = 0, video = 1 };

namespace media_type {
/// The type of a raw value; none outside 0 and 1.
std::optional<MediaType> fromRawValue(int rawValue);
inline int rawValue(MediaType type)
{
    return int(type);
}
/// "Photo", "Video".
QString displayName(MediaType type);
/// Every case, in declaration order.
QList<MediaType> allCases();
} // namespace media_type

inline size_t qHash(MediaType type, size_t seed = 0)
{
    return ::qHash(int(type), seed);
}

/// Everything one publication of a picture needs, as a plain value: where it goes, the proposed message
/// and tags, the picture, the names of its events, and the state of the publish button's progress bar.
struct PublishMediaViewControllerProperties
{
    using PublicationCompletion = std::function<void(bool success, platform::OptionalError error)>;

    Platform platform = Platform::none;
    std::optional<QString> message;
    /// Tags separated by single spaces.
    std::optional<QString> tagString;
    QList<MediaType> mediaTypes {MediaType::photo};
    std::optional<platform::Image> photo;
    /// Shown instead of the photo when present.
    std::optional<platform::Image> preview;
    bool isNotesLabelVisible = false;
    /// The stem of the error reports' sources and of the failed-tweet error event.
    std::optional<QString> eventName;
    std::optional<QVariantMap> eventParameters;
    /// Named texts whose presence in the published text is reported with each publication.
    std::optional<QHash<QString, QString>> eventTextParameters;
    /// Whether a direct publication may be tried at all; otherwise the share sheet is the only way.
    bool isPublicationAllowed = true;
    PublicationCompletion publicationCompletion;
    /// Share-sheet activities kept on offer in spite of the fixed exclusion list.
    std::optional<QStringList> allowedActivityTypes;
    bool hasCheckedShareAppModal = false;
    /// The progress bar's position in percent, 0 to 100.
    qint64 publishProgressPercentage = 0;
    /// Seconds one 1-percent step of the bar takes.
    double publishProgressInterval = 0;
    /// The row of the video variant waiting to be published; -1 for none.
    qint64 videoToPublish = -1;
    bool willShowError = false;
};

} // namespace velmorant
