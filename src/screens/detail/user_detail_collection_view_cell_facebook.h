#pragma once

#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"

namespace velmorant {

/// A post in common on a Facebook profile detail: who posted it (and to whom), its date, and its text or
/// its picture.
class UserDetailCollectionViewCellFacebook : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("UserDetailCollectionViewCellFacebook");
    /// Height of the lines above the text or the picture.
    static constexpr qreal headerHeight = 44;

    explicit UserDetailCollectionViewCellFacebook(QWidget *parent = nullptr);

    /// The item the cell was last filled for; a picture that arrives for another one is dropped.
    qint64 index = -1;
    platform::uik::UILabel *sourceLabel() const { return m_sourceLabel; }
    platform::uik::UILabel *datetimeLabel() const { return m_datetimeLabel; }
    platform::uik::UILabel *messageLabel() const { return m_messageLabel; }
    platform::uik::UIImageView *photoImage() const { return m_photoImage; }
    platform::uik::UIActivityIndicatorView *photoActivityIndicator() const
    {
        return m_photoActivityIndicator;
    }
    qreal photoImageHeight() const { return m_photoImageHeight; }
    void setPhotoImageHeight(qreal height);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    platform::uik::UIImageView *m_background;
    platform::uik::UILabel *m_sourceLabel;
    platform::uik::UILabel *m_datetimeLabel;
    platform::uik::UILabel *m_messageLabel;
    platform::uik::UIImageView *m_photoImage;
    platform::uik::UIActivityIndicatorView *m_photoActivityIndicator;
    qreal m_photoImageHeight = 0;
};

} // namespace velmorant
