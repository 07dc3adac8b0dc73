#pragma once

#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"
#include "social/model/attachment.h"
#include "social/model/content_item.h"
#include "social/model/profile.h"
#include "ui_kit/base/base_view_controller.h"

#include <QHash>
#include <QList>
#include <optional>

namespace velmorant {

class StyledButton;
class UserDetailCollectionViewCellFacebook;
class UserDetailCollectionViewCellInstagramPhoto;
class UserDetailCollectionViewCellInstagramVideo;
class UserDetailCollectionViewCellTwitter;

/// Another account as seen from the user's own: its picture, names and counts, whether it follows the
/// user, a follow or unfollow button and the user's tweets it took part in. The account is refreshed from
/// Twitter on every appearance; a deleted or suspended account is named in place of its user name. Main
/// thread only.
class UserDetailViewController : public BaseViewController,
                                 public platform::uik::UICollectionViewDataSource,
                                 public platform::uik::UICollectionViewDelegate
{
public:
    UIK_CLASS_NAME("UserDetailViewController")

    static inline const QString SceneIdentifier = QStringLiteral("UserDetailViewController");
    /// Height of a tweet item without its picture.
    static constexpr qreal twitterItemTextHeight = 104;

    // Inputs, set before the view loads.
    qint32 platform = 3;
    Profile referenceProfile;
    Profile profile;

    const std::optional<QList<ContentItem>> &listElements() const { return m_listElements; }
    bool outgoingRelationshipExists() const { return m_outgoingRelationshipExists; }
    bool hasErrorOccurred() const { return m_hasErrorOccurred; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    int supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(const QSizeF &size,
                                  platform::uik::UIViewControllerTransitionCoordinator &coordinator) override;

    void updateNameAndUserName();
    void retrieveUserDataWitnContentNeeded(bool contentNeeded);
    void retrieveContent();
    void hideActivityIndicators();
    void handleError(const platform::Error &error);
    /// The relationship button's action.
    void follow();
    /// The height of the item's picture at the collection's width, never taller than the scroll view.
    qreal getMediaHeightOfElement(const ContentItem &element) const;

    // Outlets.
    platform::uik::UIActivityIndicatorView *activityIndicator() { return loaded().m_activityIndicator; }
    platform::uik::UIScrollView *detailScrollView() { return loaded().m_detailScrollView; }
    platform::uik::UIImageView *profilePictureImageView() { return loaded().m_profilePictureImageView; }
    platform::uik::UILabel *nameLabel() { return loaded().m_nameLabel; }
    platform::uik::UILabel *usernameLabel() { return loaded().m_usernameLabel; }
    platform::uik::UIView *profileDataView() { return loaded().m_profileDataView; }
    platform::uik::UILabel *contentItemCountTitleLabel() { return loaded().m_contentItemCountTitleLabel; }
    platform::uik::UILabel *contentItemCountLabel() { return loaded().m_contentItemCountLabel; }
    platform::uik::UILabel *followersTitleLabel() { return loaded().m_followersTitleLabel; }
    platform::uik::UILabel *followersLabel() { return loaded().m_followersLabel; }
    platform::uik::UILabel *followingTitleLabel() { return loaded().m_followingTitleLabel; }
    platform::uik::UILabel *followingLabel() { return loaded().m_followingLabel; }
    platform::uik::UILabel *relationshipLabel() { return loaded().m_relationshipLabel; }
    platform::uik::UIView *relationshipButtonView() { return loaded().m_relationshipButtonView; }
    StyledButton *relationshipButton() { return loaded().m_relationshipButton; }
    platform::uik::UILabel *listTitleLabel() { return loaded().m_listTitleLabel; }
    platform::uik::UICollectionView *listCollectionView() { return loaded().m_listCollectionView; }
    qreal contentViewHeight() const { return m_contentViewHeight; }

    // The collection's data source and flow-layout delegate.
    qint64 numberOfItems(platform::uik::UICollectionView &view, qint64 section) override;
    platform::uik::UICollectionViewCell *cellForItem(platform::uik::UICollectionView &view,
                                                     const platform::uik::IndexPath &indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::uik::UICollectionView &view,
                                      const platform::uik::IndexPath &indexPath) override;
    void didSelectItem(platform::uik::UICollectionView &view, const platform::uik::IndexPath &indexPath) override;
    /// "showElementDetail" hands the detail the element of the first selected item.
    void prepareForSegue(platform::uik::UIStoryboardSegue &segue,
                         const std::shared_ptr<void> &sender) override;

protected:
    void loadView() override;

private:
    UserDetailViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    std::weak_ptr<UserDetailViewController> weakSelf();
    /// The stored profile of that id as it is now, or the given one when the store has none.
    static Profile reloaded(const Profile &profile);
    void showCounts();
    void relationshipRefreshed(const platform::OptionalError &error, bool contentNeeded);
    void contentRetrieved(std::optional<QList<ContentItem>> elements, const platform::OptionalError &error);
    /// Asks for the content in common again whenever a download ends, until some has come.
    void awaitContent();
    void fitContentToList();
    /// The attachment a tweet shows: its media, and for a video the still picture's address.
    std::optional<Attachment> mediaOf(const ContentItem &element) const;
    std::optional<QString> pictureAddressOf(const ContentItem &element) const;
    void fillTwitterCell(UserDetailCollectionViewCellTwitter &cell, qint64 item);
    // The other networks' cells (user_detail_platform_cells.cpp).
    void registerPlatformCells();
    void fillFacebookCell(UserDetailCollectionViewCellFacebook &cell, qint64 item, qreal photoHeight);
    void fillInstagramPhotoCell(UserDetailCollectionViewCellInstagramPhoto &cell, qint64 item);
    void fillInstagramVideoCell(UserDetailCollectionViewCellInstagramVideo &cell, qint64 item);

    std::optional<QList<ContentItem>> m_listElements;
    QHash<RowId, Attachment> m_media; // the elements' media and the videos' still pictures, by row
    bool m_outgoingRelationshipExists = false;
    bool m_hasErrorOccurred = false;
    bool m_awaitsContent = false;
    qreal m_contentViewHeight = 0;

    platform::uik::UIActivityIndicatorView *m_activityIndicator = nullptr;
    platform::uik::UIScrollView *m_detailScrollView = nullptr;
    platform::uik::UIView *m_contentView = nullptr;
    platform::uik::UIImageView *m_profilePictureImageView = nullptr;
    platform::uik::UILabel *m_nameLabel = nullptr;
    platform::uik::UILabel *m_usernameLabel = nullptr;
    platform::uik::UIView *m_profileDataView = nullptr;
    platform::uik::UILabel *m_contentItemCountTitleLabel = nullptr;
    platform::uik::UILabel *m_contentItemCountLabel = nullptr;
    platform::uik::UILabel *m_followersTitleLabel = nullptr;
    platform::uik::UILabel *m_followersLabel = nullptr;
    platform::uik::UILabel *m_followingTitleLabel = nullptr;
    platform::uik::UILabel *m_followingLabel = nullptr;
    platform::uik::UILabel *m_relationshipLabel = nullptr;
    platform::uik::UIView *m_relationshipButtonView = nullptr;
    StyledButton *m_relationshipButton = nullptr;
    platform::uik::UILabel *m_listTitleLabel = nullptr;
    platform::uik::UICollectionView *m_listCollectionView = nullptr;
};

} // namespace velmorant
