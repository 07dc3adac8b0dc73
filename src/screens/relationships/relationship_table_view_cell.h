#pragma once

#include "platform/qtuikit/ui_table_view.h"

#include <optional>

namespace velmorant {

/// A row of the followers and following lists: the account's picture and name, its following and follower
/// counts (each shown only when known) and a note when the follow changed again since.
class RelationshipTableViewCell : public platform::uik::UITableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("RelationshipTableViewCell");
    /// The picture's side, in points: pictures are asked for at this size.
    static constexpr qreal pictureSide = 45;

    explicit RelationshipTableViewCell(QWidget *parent = nullptr);

    platform::uik::UIImageView *pictureImage() const { return m_picture; }
    platform::uik::UILabel *nameLabel() const { return m_name; }
    platform::uik::UILabel *followingTitleLabel() const { return m_followingTitle; }
    platform::uik::UILabel *followingLabel() const { return m_following; }
    platform::uik::UILabel *followersTitleLabel() const { return m_followersTitle; }
    platform::uik::UILabel *followersLabel() const { return m_followers; }
    platform::uik::UILabel *notesLabel() const { return m_notes; }
    QSizeF pictureSize() const { return QSizeF(pictureSide, pictureSide); }

    /// The row the cell shows now; a picture that arrives for another row is dropped.
    std::optional<qint64> index;

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    platform::uik::UIImageView *m_picture;
    platform::uik::UILabel *m_name;
    platform::uik::UILabel *m_followingTitle;
    platform::uik::UILabel *m_following;
    platform::uik::UILabel *m_followersTitle;
    platform::uik::UILabel *m_followers;
    platform::uik::UILabel *m_notes;
};

} // namespace velmorant
