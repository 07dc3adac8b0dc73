#pragma once

#include "platform/media/media_player.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"

#include <QPointer>
#include <QUrl>
#include <memory>

namespace velmorant {

/// A photo in common on an Instagram profile detail, filling the item.
class UserDetailCollectionViewCellInstagramPhoto : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier
        = QStringLiteral("UserDetailCollectionViewCellInstagramPhoto");

    explicit UserDetailCollectionViewCellInstagramPhoto(QWidget *parent = nullptr);

    /// The item the cell was last filled for; a picture that arrives for another one is dropped.
    qint64 index = -1;
    platform::uik::UIImageView *photoImage() const { return m_photoImage; }
    platform::uik::UIActivityIndicatorView *photoActivityIndicator() const
    {
        return m_photoActivityIndicator;
    }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    platform::uik::UIImageView *m_photoImage;
    platform::uik::UIActivityIndicatorView *m_photoActivityIndicator;
};

/// A video in common on an Instagram profile detail: it plays muted, once, inside the item.
class UserDetailCollectionViewCellInstagramVideo : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier
        = QStringLiteral("UserDetailCollectionViewCellInstagramVideo");
    /// Space between the item's edges and the video, on every side.
    static constexpr qreal playerInset = 2;

    explicit UserDetailCollectionViewCellInstagramVideo(QWidget *parent = nullptr);
    ~UserDetailCollectionViewCellInstagramVideo() override;

    /// The item the cell was last filled for.
    qint64 index = -1;
    platform::uik::UIImageView *photoImage() const { return m_photoImage; }
    platform::uik::UIActivityIndicatorView *photoActivityIndicator() const
    {
        return m_photoActivityIndicator;
    }
    platform::MediaPlayer *player() const { return m_player.get(); }
    /// The view the video shows in; none while no video is set.
    QWidget *playerLayer() const { return m_playerLayer; }

    /// Plays the video from its start, muted, stopping at its end.
    void playVideo(const QUrl &url);

    /// The video of the item the cell showed goes with it, so that a reused cell plays only its new one.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void removePlayer();

    platform::uik::UIImageView *m_photoImage;
    platform::uik::UIActivityIndicatorView *m_photoActivityIndicator;
    std::unique_ptr<platform::MediaPlayer> m_player;
    QPointer<QWidget> m_playerLayer;
};

} // namespace velmorant
