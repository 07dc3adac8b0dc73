#pragma once

#include "platform/qtuikit/ui_collection_view.h"

namespace velmorant {

namespace platform::uik {
class UIActivityIndicatorView;
class UIImageView;
} // namespace platform::uik

/// A thumbnail of the publish-media modal's strip: rounded, with a blue border while selected and a grey
/// one otherwise, and a spinner until its picture comes.
class PictureCollectionViewCell : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("PictureCollectionViewCell");

    PictureCollectionViewCell();

    platform::uik::UIImageView *imageView() const { return m_imageView; }
    platform::uik::UIActivityIndicatorView *activityIndicatorView() const { return m_activityIndicatorView; }

    void setSelected(bool selected) override;
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    platform::uik::UIImageView *m_imageView = nullptr;
    platform::uik::UIActivityIndicatorView *m_activityIndicatorView = nullptr;
};

} // namespace velmorant
