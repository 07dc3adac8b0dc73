#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace velmorant {

/// What the publish-media modal's media provider hands over for one item: a quick preview with the
/// settings of its publication, then the media itself.
struct PublishPhotoModalPreview
{
    using AnimationLayerFactory = std::function<QWidget *()>;

    std::optional<platform::Image> preview;
    /// A quick cut of the video, played while the video itself is being made.
    std::optional<QUrl> videoAsset;
    /// Makes the animation laid over `videoAsset` while it plays; called once, on the main thread. The
    /// modal owns what it makes.
    AnimationLayerFactory animationLayer;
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
    using CompletionHandler = std::function<void(
        std::optional<platform::Image> photo, std::optional<QUrl> videoURL, platform::OptionalError error)>;

    virtual ~PublishPhotoModalDelegate() = default;
    virtual void getMediaForIndex(int index, bool isVideo, const QString &message, qreal previewWidth,
                                  PreviewHandler previewCompletionHandler,
                                  CompletionHandler completionHandler)
        = 0;
    /// A direct publication succeeded.
    virtual void mediaPublished() { }
    /// A share through the share sheet completed.
    virtual void mediaSentToApplication() { }
};

} // namespace velmorant
