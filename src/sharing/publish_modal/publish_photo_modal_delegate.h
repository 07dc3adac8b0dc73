#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace velmorant {

/// What the publish-media modal's media provider hands over for one item: a quick preview with the
/// settings of its publication, then the media itself.
struct PublishPhotoModalPreview
{
    std::optional<platform::Image> preview;
    /// The video to play while the item waits; the modal does not read it.
    std::optional<QUrl> videoAsset;
    std::optional<QString> message;
    std::optional<QString> tagString;
    std::optional<QVariantMap> eventParameters;
    bool isPublicationAllowed = true;
    std::optional<QStringList> allowedActivityTypes;
};

/// The provider of a series of media for the publish-media modal: a photo and a video per item of the
/// modal's strip. Both handlers may be called from any thread; the modal moves them to the main thread.
class PublishPhotoModalDelegate
{
public:
    using PreviewHandler = std::function<void(PublishPhotoModalPreview preview)>;
    using CompletionHandler = std::function<void(std::optional<platform::Image> photo,
                                                 std::optional<QUrl> videoURL, platform::OptionalError error)>;

    virtual ~PublishPhotoModalDelegate() = default;
    virtual void getMediaForIndex(int index, bool isVideo, const QString &message, qreal previewWidth,
                                  PreviewHandler previewCompletionHandler, CompletionHandler completionHandler)
        = 0;
    /// A direct publication succeeded.
    virtual void mediaPublished() { }
    /// A share through the share sheet completed.
    virtual void mediaSentToApplication() { }
};

} // namespace velmorant
