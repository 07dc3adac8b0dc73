#pragma once

#include "core/utils/platform_kind.h"
#include "social/model/content_item.h"
#include "social/model/profile.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmorant {

/// What a screen hands the collage when it opens it with the segue "showCollage": the platform of its
/// feature, the profile the picture is about, and the photos to fill the tiles with, in list order.
/// The top-posts screen sets these in its prepareForSegue through this interface, so it needs nothing
/// else of the collage.
class CollageInputs
{
public:
    /// The scene that "showCollage" opens.
    static inline const QString sceneIdentifier = QStringLiteral("CollageViewController");
    static inline const QString segueIdentifier = QStringLiteral("showCollage");

    virtual ~CollageInputs() = default;
    virtual void setPlatform(Platform platform) = 0;
    virtual void setTargetProfile(std::optional<Profile> profile) = 0;
    virtual void setPhotos(QList<ContentItem> photos) = 0;
};

} // namespace velmorant
