#pragma once

#include "core/images/picture_request.h"
#include "core/utils/platform_kind.h"
#include "platform/images/image.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_table_view.h"

#include <memory>

namespace velmorant {

/// A ranked tweet in the top-posts list: its rank and movement, its share of all activity as a fan bar,
/// its date, text and picture, and its like and share counts. The screen fills it; the cell lays it out
/// for the tweet's kind (a text tweet, or a picture with the counts over its shaded bottom). Remembers the
/// row it was filled for, so that a picture arriving after reuse is dropped. Main thread only.
class ContentItemsTableViewCell : public platform::uik::UITableViewCell
{
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("ContentItemsTableViewCell");
    /// Where the fan bar starts; its widest is the screen's width less 195 (225 on a pad), which leaves
    /// room for its label on the right.
    static constexpr qreal fanBarLeft = 90;

    explicit ContentItemsTableViewCell(QWidget *parent = nullptr);

    /// Sets the count icons of the platform: the comment count is absent on Twitter, every count on
    /// Instagram.
    void setPlatform(Platform platform);
    Platform platform() const { return m_platform; }
    /// The author's block; the top-posts list shows the user's own tweets and hides it.
    void setIsActorVisible(bool visible);
    bool isActorVisible() const { return m_isActorVisible; }
    /// Text tweets and pictures are laid out apart: the counts go white over a picture.
    void setContentType(qint16 type);
    qint16 contentType() const { return m_contentType; }
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    /// The fan bar's width, kept in `fanBarImageWidth` and applied at once.
    void setFanBarWidth(qreal width);

    void prepareForReuse() override;
    void layoutSubviews() override;

    // Outlets.
    platform::uik::UIImageView *profilePictureImage() const { return m_profilePictureImage; }
    platform::uik::UIButton *profilePictureButton() const { return m_profilePictureButton; }
    platform::uik::UILabel *nameLabel() const { return m_nameLabel; }
    platform::uik::UILabel *rankLabel() const { return m_rankLabel; }
    platform::uik::UIImageView *rankingGapIcon() const { return m_rankingGapIcon; }
    platform::uik::UILabel *rankingGapLabel() const { return m_rankingGapLabel; }
    platform::uik::UIImageView *fanBarImage() const { return m_fanBarImage; }
    platform::uik::UILabel *fanBarLabel() const { return m_fanBarLabel; }
    const std::shared_ptr<platform::uik::LayoutConstraint> &fanBarImageWidth() const { return m_fanBarImageWidth; }
    platform::uik::UILabel *sourceLabel() const { return m_sourceLabel; }
    platform::uik::UILabel *datetime() const { return m_datetime; }
    platform::uik::UILabel *messageLabel() const { return m_messageLabel; }
    platform::uik::UIImageView *photoImage() const { return m_photoImage; }
    platform::uik::UIImageView *playVideoButtonImage() const { return m_playVideoButtonImage; }
    platform::uik::UIActivityIndicatorView *photoActivityIndicator() const { return m_photoActivityIndicator; }
    /// The load of the picture, asked for again when the row is drawn after its download was cancelled; the
    /// next picture asked for replaces it.
    PictureRequest *photoRequest() const { return m_photoRequest; }
    platform::uik::UIImageView *likeCountIcon() const { return m_likeCountIcon; }
    platform::uik::UILabel *likeCountLabel() const { return m_likeCountLabel; }
    platform::uik::UIImageView *commentCountIcon() const { return m_commentCountIcon; }
    platform::uik::UILabel *commentCountLabel() const { return m_commentCountLabel; }
    platform::uik::UIImageView *shareCountIcon() const { return m_shareCountIcon; }
    platform::uik::UILabel *shareCountLabel() const { return m_shareCountLabel; }
    const std::shared_ptr<platform::uik::LayoutConstraint> &messageLabelLeading() const { return m_messageLabelLeading; }
    const std::shared_ptr<platform::uik::LayoutConstraint> &photoImageLeading() const { return m_photoImageLeading; }

private:
    platform::uik::UIImageView *m_profilePictureImage;
    platform::uik::UIButton *m_profilePictureButton;
    platform::uik::UILabel *m_nameLabel;
    platform::uik::UILabel *m_rankLabel;
    platform::uik::UIImageView *m_rankingGapIcon;
    platform::uik::UILabel *m_rankingGapLabel;
    platform::uik::UIImageView *m_fanBarImage;
    platform::uik::UILabel *m_fanBarLabel;
    platform::uik::UILabel *m_sourceLabel;
    platform::uik::UILabel *m_datetime;
    platform::uik::UILabel *m_messageLabel;
    platform::uik::UIImageView *m_photoImage;
    platform::uik::UIImageView *m_playVideoButtonImage;
    platform::uik::UIActivityIndicatorView *m_photoActivityIndicator;
    platform::uik::UIImageView *m_likeCountIcon;
    platform::uik::UILabel *m_likeCountLabel;
    platform::uik::UIImageView *m_commentCountIcon;
    platform::uik::UILabel *m_commentCountLabel;
    platform::uik::UIImageView *m_shareCountIcon;
    platform::uik::UILabel *m_shareCountLabel;
    std::shared_ptr<platform::uik::LayoutConstraint> m_fanBarImageWidth;
    std::shared_ptr<platform::uik::LayoutConstraint> m_messageLabelLeading;
    std::shared_ptr<platform::uik::LayoutConstraint> m_photoImageLeading;
    PictureRequest *m_photoRequest;
    Platform m_platform = Platform::none;
    bool m_isActorVisible = false;
    qint16 m_contentType = 0;
    qint64 m_index = -1;
};

/// The picture darkened towards its bottom edge (black at alpha 0.6 there, clear from mid height up), so
/// that white counts stay readable over it.
platform::Image addGradientOverlayToImage(const platform::Image &image);

/// The single row of an empty list: why it is empty, and a button the permission request would use.
class ContentItemsNoResultsTableViewCell : public platform::uik::UITableViewCell
{
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("NoResultsTableViewCell");

    explicit ContentItemsNoResultsTableViewCell(QWidget *parent = nullptr);

    platform::uik::UILabel *noResultsLabel() const { return m_noResultsLabel; }
    platform::uik::UIButton *noResultsButton() const { return m_noResultsButton; }

    void layoutSubviews() override;

private:
    platform::uik::UILabel *m_noResultsLabel;
    platform::uik::UIButton *m_noResultsButton;
};

} // namespace velmorant
