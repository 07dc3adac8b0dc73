/*
 * Drives the profile detail screen: it builds its views in code, places them from fixed layout
 * constants, and lists the items a profile has in common with a reference profile. Loading runs as
 * a chain of callbacks: full profile data first, then the relationship refresh, then the elements
 * in common. Each callback reaches the controller through a weak pointer, so a closed screen drops
 * late results. Once handleError runs, m_hasErrorOccurred stays set and later steps stop. The
 * controller is the list's data source and delegate, and it picks each item's cell kind and size
 * from `platform`.
 */
#include "user_detail_view_controller.h"

#include "core/images/image_helper.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "platform/foundation/string_format.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_transition_coordinator.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/engine/top_element_manager.h"
#include "social/model/database_helper.h"
#include "social/profiles/profile_operations.h"
#include "social/twitter/twitter_manager_swift.h"
#include "social/twitter/twitter_relationship_refresh.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/style/app_ui.h"
#include "user_detail_collection_view_cell.h"
#include "user_detail_collection_view_cell_facebook.h"
#include "user_detail_collection_view_cell_instagram.h"

#include <QPointer>
#include <algorithm>

namespace velmorant {

namespace uik = platform::uik;
using platform::OptionalError;

namespace {

const QString EventName = QStringLiteral("userDetail");
// These values are compared with `platform` to choose the cell kind, the item size and whether
// selection is allowed.
constexpr qint32 FacebookPlatform = 1;
constexpr qint32 InstagramPlatform = 2;
constexpr qint32 TwitterPlatform = 3;

// Layout of the screen's content, in points.
constexpr qreal detailMargin = 16;
// Each band starts below the one above it, at its top plus its height plus a gap. For example,
// dataTop = 16+80+12 = 108, relationshipTop = 160, buttonViewTop = 184, listTitleTop = 236 and
// listTop = 264.
constexpr qreal detailPictureSide = 80;
constexpr qreal dataTop = detailMargin + detailPictureSide + 12;
constexpr qreal dataHeight = 48;
constexpr qreal relationshipTop = dataTop + dataHeight + 4;
constexpr qreal relationshipHeight = 20;
constexpr qreal buttonViewTop = relationshipTop + relationshipHeight + 4;
constexpr qreal buttonViewHeight = 48;
constexpr qreal listTitleTop = buttonViewTop + buttonViewHeight + 4;
constexpr qreal listTitleHeight = 24;
constexpr qreal listTop = listTitleTop + listTitleHeight + 4;

// A missing count is shown as "0".
QString number(const std::optional<qint64> &value)
{
    return platform::formatLocalized(QStringLiteral("%@"), {QString::number(value.value_or(0))});
}

// The label is created without a parent; the caller adds it to the view tree.
uik::UILabel *detailLabel(qreal fontSize, bool bold, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *result = new uik::UILabel();
    result->setFont(AppUI::font(bold ? AppUI::fontNameBold() : AppUI::fontNameStandard(), fontSize));
    result->setTextAlignment(alignment);
    return result;
}

} // namespace

// Requires the controller to be owned by a shared_ptr, or shared_from_this throws. Callbacks lock
// the result and do nothing once the screen is gone.
std::weak_ptr<UserDetailViewController> UserDetailViewController::weakSelf()
{
    return std::static_pointer_cast<UserDetailViewController>(shared_from_this());
}

// Only the picture gets its frame here; every other frame is set in viewDidLayoutSubviews. The
// whole screen, list included, sits inside one content view in the scroll view, so the screen
// scrolls as a single page.
void UserDetailViewController::loadView()
{
    auto *root = new uik::UIView();
    m_detailScrollView = new uik::UIScrollView();
    root->addSubview(m_detailScrollView);
    m_contentView = new uik::UIView();
    m_detailScrollView->addSubview(m_contentView);

    m_profilePictureImageView
        = new uik::UIImageView(QRectF(detailMargin, detailMargin, detailPictureSide, detailPictureSide));
    m_profilePictureImageView->setContentMode(uik::ContentMode::scaleAspectFill);
    m_profilePictureImageView->setClipsToBounds(true);
    m_nameLabel = detailLabel(18, true);
    m_usernameLabel = detailLabel(14, false);
    m_activityIndicator = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::large);

    m_profileDataView = new uik::UIView();
    m_contentItemCountLabel = detailLabel(18, true, Qt::AlignHCenter);
    m_contentItemCountTitleLabel = detailLabel(12, false, Qt::AlignHCenter);
    m_followingLabel = detailLabel(18, true, Qt::AlignHCenter);
    m_followingTitleLabel = detailLabel(12, false, Qt::AlignHCenter);
    m_followersLabel = detailLabel(18, true, Qt::AlignHCenter);
    m_followersTitleLabel = detailLabel(12, false, Qt::AlignHCenter);
    for (uik::UILabel *each : {m_contentItemCountLabel, m_contentItemCountTitleLabel, m_followingLabel,
                               m_followingTitleLabel, m_followersLabel, m_followersTitleLabel})
        m_profileDataView->addSubview(each);

    m_relationshipLabel = detailLabel(13, false, Qt::AlignHCenter);
    m_relationshipLabel->setTextColor(AppUI::textHighlightedColor());
    m_relationshipButtonView = new uik::UIView();
    m_relationshipButton = new StyledButton();
    m_relationshipButtonView->addSubview(m_relationshipButton);
    m_listTitleLabel = detailLabel(15, true);

    uik::UICollectionViewFlowLayout layout;
    layout.minimumLineSpacing = 8;
    layout.minimumInteritemSpacing = 0;
    m_listCollectionView = new uik::UICollectionView(QRectF(), layout);
    m_listCollectionView->setBackgroundColor(Qt::transparent);

    // The spinner is added last, so it draws over the data band that it shares space with.
    for (uik::UIView *each : std::initializer_list<uik::UIView *> {
             m_profilePictureImageView, m_nameLabel, m_usernameLabel, m_profileDataView, m_relationshipLabel,
             m_relationshipButtonView, m_listTitleLabel, m_listCollectionView, m_activityIndicator})
        m_contentView->addSubview(each);
    setView(root);
}

void UserDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_hasErrorOccurred = false;
    view()->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("BgPattern")));

    // All cell kinds are registered before the data source is set, so the first reload can dequeue
    // any of them.
    m_listCollectionView->registerCell(UserDetailCollectionViewCellTwitter::ReuseIdentifier,
                                       [](const QString &) { return new UserDetailCollectionViewCellTwitter(); });
    registerPlatformCells();
    auto self = shared_from_this();
    // The aliasing shared_ptr constructor shares ownership of the controller while pointing at it
    // through the list's interfaces.
    m_listCollectionView->setDataSource(std::shared_ptr<uik::UICollectionViewDataSource>(self, this));
    m_listCollectionView->setDelegate(std::shared_ptr<uik::UICollectionViewDelegate>(self, this));
    // Only Facebook items can be selected, since only they open the element detail.
    if (platform == InstagramPlatform || platform == TwitterPlatform)
        m_listCollectionView->setAllowsSelection(false);
    // The action's lifetime is tied to weakSelf, which is what makes the raw `this` captured in it
    // usable.
    m_relationshipButton->addAction(
        uik::UIControl::touchUpInside, [this](uik::UIControl &) { follow(); },
        std::weak_ptr<const void>(weakSelf()));

    m_activityIndicator->startAnimating();
    // A failed download clears the picture, because a missing image is passed on as nullopt.
    ProfileOperations::getPictureWithPlatform(
        profile, platform, m_profilePictureImageView->frame().size(),
        [picture = QPointer<uik::UIImageView>(m_profilePictureImageView)](std::optional<platform::Image> image,
                                                                          OptionalError error) {
            if (error)
                StatisticsHelperSwift::logError(error, EventName, QStringLiteral("Profile picture download"), true);
            if (picture)
                picture->setImage(image ? std::optional(uik::UIImage(*image)) : std::nullopt);
        });

    updateNameAndUserName();
    // The counts, the button and the list title stay hidden until loading shows them.
    m_profileDataView->setHidden(true);
    m_relationshipButtonView->setHidden(true);
    m_listTitleLabel->setHidden(true);
    m_listTitleLabel->setText(Utils::getLocalizedString(QStringLiteral("USERDETAIL_COMMON_THINGS_TITLE")));
}

void UserDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto tabBar = std::dynamic_pointer_cast<TabBarController>(tabBarController()))
        tabBar->manageTabBarVisibility(this);
}

void UserDetailViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Private accounts load nothing more; the list title shows the private-account text instead.
    if (profile.isPrivate.value_or(false)) {
        hideActivityIndicators();
        m_listTitleLabel->setText(Utils::getLocalizedString(QStringLiteral("USERDETAIL_PRIVATE_ACCOUNT")));
        m_listTitleLabel->setHidden(false);
        return;
    }
    // Passing true makes the list of shared elements load after the relationship refresh.
    retrieveUserDataWitnContentNeeded(true);
}

void UserDetailViewController::viewDidLayoutSubviews()
{
    BaseViewController::viewDidLayoutSubviews();
    const QSizeF size = view()->bounds().size();
    const qreal width = size.width();
    m_detailScrollView->setFrame(view()->bounds());
    // The content is at least as tall as the view or listTop, whichever is larger, plus the
    // overflow set by fitContentToList. For example, a 600-point view with no overflow gives 600,
    // so the list spans 264 to 600.
    const qreal contentHeight = std::max(size.height(), listTop) + m_contentViewHeight;
    m_contentView->setFrame(QRectF(0, 0, width, contentHeight));
    m_detailScrollView->setContentSize(QSizeF(width, contentHeight));

    const qreal textLeft = detailMargin + detailPictureSide + 12;
    m_nameLabel->setFrame(QRectF(textLeft, detailMargin + 14, width - textLeft - detailMargin, 24));
    m_usernameLabel->setFrame(QRectF(textLeft, detailMargin + 42, width - textLeft - detailMargin, 20));
    const QSizeF spinner = m_activityIndicator->intrinsicContentSize();
    m_activityIndicator->setFrame(
        QRectF(QPointF((width - spinner.width()) / 2, dataTop + (dataHeight - spinner.height()) / 2), spinner));

    m_profileDataView->setFrame(QRectF(0, dataTop, width, dataHeight));
    // The three counts share the width equally: a width of 375 gives (375 - 32) / 3 ≈ 114.3 points
    // per column.
    const qreal column = (width - 2 * detailMargin) / 3;
    const std::pair<uik::UILabel *, uik::UILabel *> columns[] = {
        {m_contentItemCountLabel, m_contentItemCountTitleLabel},
        {m_followingLabel, m_followingTitleLabel},
        {m_followersLabel, m_followersTitleLabel}};
    for (int i = 0; i < 3; ++i) {
        columns[i].first->setFrame(QRectF(detailMargin + i * column, 2, column, 24));
        columns[i].second->setFrame(QRectF(detailMargin + i * column, 28, column, 16));
    }
    m_relationshipLabel->setFrame(
        QRectF(detailMargin, relationshipTop, width - 2 * detailMargin, relationshipHeight));
    m_relationshipButtonView->setFrame(QRectF(0, buttonViewTop, width, buttonViewHeight));
    m_relationshipButton->setFrame(QRectF((width - 180) / 2, 4, 180, 40));
    m_listTitleLabel->setFrame(QRectF(detailMargin, listTitleTop, width - 2 * detailMargin, listTitleHeight));
    m_listCollectionView->setFrame(QRectF(0, listTop, width, contentHeight - listTop));
}

int UserDetailViewController::supportedInterfaceOrientations() const
{
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad)
        return portrait | landscapeLeft | landscapeRight | portraitUpsideDown;
    return portrait;
}

void UserDetailViewController::viewWillTransitionToSize(const QSizeF &size,
                                                        uik::UIViewControllerTransitionCoordinator &coordinator)
{
    BaseViewController::viewWillTransitionToSize(size, coordinator);
    // Only tablets rotate; reloading alongside the transition recomputes item sizes from the new
    // width.
    if (uik::UIDevice::userInterfaceIdiom() != uik::UserInterfaceIdiom::pad || !isViewLoaded())
        return;
    coordinator.animateAlongsideTransition({}, [collection = QPointer<uik::UICollectionView>(m_listCollectionView)] {
        if (collection)
            collection->reloadData();
    });
}

void UserDetailViewController::updateNameAndUserName()
{
    const QString name = profile.name.value_or(QString());
    m_nameLabel->setText(name);
    m_nameLabel->setHidden(name.isEmpty());
    // A missing username still shows "@".
    m_usernameLabel->setText(
        platform::formatLocalized(QStringLiteral("@%@"), {profile.username.value_or(QString())}));
}

// Returns the stored copy found by profileID, or the given profile unchanged when nothing is
// stored.
Profile UserDetailViewController::reloaded(const Profile &profile)
{
    std::optional<Profile> stored;
    DatabaseHelper::readWithBlock(
        [&](StoreContext &context) { stored = Profile::find(context, profile.profileID); });
    return stored.value_or(profile);
}

void UserDetailViewController::retrieveUserDataWitnContentNeeded(bool contentNeeded)
{
    // The counts and the button are hidden while loading, so stale values do not show during a
    // refresh after follow().
    m_profileDataView->setHidden(true);
    m_relationshipButtonView->setHidden(true);
    m_activityIndicator->startAnimating();
    ProfileOperations::getFullDataWithPlatform(profile, platform, [weak = weakSelf(), contentNeeded](
                                                                      OptionalError error) {
        auto self = weak.lock();
        // Once an error has been handled, every later result is ignored.
        if (!self || self->m_hasErrorOccurred)
            return;
        if (error) {
            self->hideActivityIndicators();
            // Deleted and suspended accounts get a status text in place of the username and no
            // alert; any other error is logged and shown through handleError.
            switch (ProfileOperations::accountState(error)) {
            case ProfileOperations::AccountState::deleted:
                self->m_nameLabel->setHidden(true);
                self->m_usernameLabel->setText(
                    Utils::getLocalizedString(QStringLiteral("USERDETAIL_DELETED_USER")));
                return;
            case ProfileOperations::AccountState::suspended:
                self->m_nameLabel->setHidden(true);
                self->m_usernameLabel->setText(
                    Utils::getLocalizedString(QStringLiteral("USERDETAIL_SUSPENDED_USER")));
                return;
            case ProfileOperations::AccountState::available:
                break;
            }
            StatisticsHelperSwift::logError(error, EventName, QStringLiteral("User data retrieval"), false);
            self->handleError(*error);
            return;
        }
        // The profile is re-read from the store before the name and counts are shown.
        self->profile = reloaded(self->profile);
        self->updateNameAndUserName();
        self->showCounts();
        // contentNeeded is passed through, so relationshipRefreshed knows whether to load the
        // list.
        TwitterRelationshipRefresh::updateRelationshipWithPlatform(
            self->profile, self->platform, self->referenceProfile, [weak, contentNeeded](OptionalError failure) {
                if (auto again = weak.lock())
                    again->relationshipRefreshed(failure, contentNeeded);
            });
        // This runs on success without waiting for the relationship refresh to end.
        self->contentLoadedWithEventParamters(std::nullopt);
    });
}

void UserDetailViewController::showCounts()
{
    // The title uses the Twitter content-count text whatever the platform.
    m_contentItemCountTitleLabel->setText(
        Utils::getLocalizedString(QStringLiteral("USERDETAIL_CONTENTITEM_COUNT_TWITTER")));
    m_followingTitleLabel->setText(Utils::getLocalizedString(QStringLiteral("USERDETAIL_FOLLOWING_COUNT")));
    m_followersTitleLabel->setText(Utils::getLocalizedString(QStringLiteral("USERDETAIL_FOLLOWERS_COUNT")));
    m_contentItemCountLabel->setText(number(profile.contentItemCount));
    m_followingLabel->setText(number(profile.followingCount));
    m_followersLabel->setText(number(profile.followerCount));
}

void UserDetailViewController::relationshipRefreshed(const OptionalError &error, bool contentNeeded)
{
    if (m_hasErrorOccurred)
        return;
    // When the refresh fails, the counts are shown but the follow button and relationship line are
    // not.
    if (error) {
        hideActivityIndicators();
        m_profileDataView->setHidden(false);
        return;
    }
    profile = reloaded(profile);
    referenceProfile = reloaded(referenceProfile);
    bool followsUser = false;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // follows sets the incoming-relationship line; isFollowedBy sets the button and decides
        // which way follow() acts.
        followsUser = profile.follows(referenceProfile, context);
        m_outgoingRelationshipExists = profile.isFollowedBy(referenceProfile, context);
    });
    // An account that stopped following the user since the last refresh must not keep the line.
    m_relationshipLabel->setText(
        followsUser ? Utils::getLocalizedString(QStringLiteral("USERDETAIL_INCOMING_RELATIONSHIP"))
                    : QString());
    if (m_outgoingRelationshipExists) {
        m_relationshipButton->setTitle(
            Utils::getLocalizedString(QStringLiteral("USERDETAIL_UNFOLLOW_BUTTON")));
        m_relationshipButton->setButtonStyle(QStringLiteral("variant"));
    } else {
        m_relationshipButton->setTitle(Utils::getLocalizedString(QStringLiteral("USERDETAIL_FOLLOW_BUTTON")));
        m_relationshipButton->setButtonStyle(QStringLiteral("standard"));
    }
    m_relationshipButtonView->setHidden(false);
    // After follow(), contentNeeded is false, so the list is not fetched again.
    if (contentNeeded)
        retrieveContent();
    else
        hideActivityIndicators();
    m_profileDataView->setHidden(false);
}

void UserDetailViewController::retrieveContent()
{
    // The list is fetched at most once per controller; later calls only stop the spinner.
    if (m_listElements) {
        hideActivityIndicators();
        return;
    }
    ProfileOperations::getElementsInCommonWithProfile(
        profile, referenceProfile, platform,
        [weak = weakSelf()](std::optional<QList<ContentItem>> elements, OptionalError error) {
            if (auto self = weak.lock())
                self->contentRetrieved(std::move(elements), error);
        });
}

void UserDetailViewController::contentRetrieved(std::optional<QList<ContentItem>> elements,
                                                const OptionalError &error)
{
    // The spinner is stopped even when the result arrives after an error.
    hideActivityIndicators();
    if (error) {
        StatisticsHelperSwift::logError(error, EventName, QStringLiteral("Elements in common retrieval"), false);
        // Every failure is logged, but only the first one reaches handleError and its alert.
        if (!m_hasErrorOccurred)
            handleError(*error);
        return;
    }
    if (m_hasErrorOccurred)
        return;
    // An empty or missing result shows nothing and waits for the other screens' downloads to end.
    if (!elements || elements->isEmpty()) {
        awaitContent();
        return;
    }
    m_listTitleLabel->setHidden(false);
    // Each element's attachment is cached by row id, together with the still image it points to.
    // Filling cells then avoids store reads, and pictureAddressOf finds stills only in this cache.
    m_media.clear();
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        for (const ContentItem &element : *elements) {
            if (!element.media)
                continue;
            const std::optional<Attachment> media = Attachment::fetch(context, *element.media);
            if (!media)
                continue;
            m_media.insert(media->rowId, *media);
            if (media->image)
                if (const std::optional<Attachment> still = Attachment::fetch(context, *media->image))
                    m_media.insert(still->rowId, *still);
        }
    });
    // The list is set before the reload, so numberOfItems sees the new count.
    m_listElements = std::move(elements);
    m_listCollectionView->reloadData();
    // The empty batch update's completion runs after the layout pass, when contentSize is known.
    m_listCollectionView->performBatchUpdates({}, [weak = weakSelf()](bool) {
        if (auto self = weak.lock())
            self->fitContentToList();
    });
}

void UserDetailViewController::awaitContent()
{
    // The tweets and their likes come with the downloads of the other screens, which may still run: a
    // detail opened before they end (the one beside the list at start on a tablet) looks again after each.
    if (std::exchange(m_awaitsContent, true))
        return;
    // The retry happens only while no list is loaded, no error has occurred and no loading is
    // running, with the spinner serving as the busy mark. The observer's lifetime is tied to
    // weakSelf.
    TopElementManager::observeDownloadEnds(weakSelf(), [this] {
        if (!m_listElements && !m_hasErrorOccurred && !m_activityIndicator->isAnimating())
            retrieveContent();
    });
}

// The list's overflow is added to the content height so that the outer scroll view scrolls the
// whole list. For example, content of 900 in bounds of 336 sets 564, and the next layout makes the
// list 336 + 564 = 900 tall.
void UserDetailViewController::fitContentToList()
{
    const qreal content = m_listCollectionView->contentSize().height();
    const qreal bounds = m_listCollectionView->bounds().height();
    // When the list already fits, any overflow set earlier is left unchanged.
    if (content <= bounds)
        return;
    m_contentViewHeight = content - bounds;
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

void UserDetailViewController::hideActivityIndicators()
{
    m_activityIndicator->stopAnimating();
}

void UserDetailViewController::handleError(const platform::Error &error)
{
    hideActivityIndicators();
    m_hasErrorOccurred = true;
    StatisticsHelper::logErrorEvent(EventName);
    // Dismissing the alert leaves this screen by popping to the root, unanimated.
    AlertViewController::showError(error, EventName, false, [weak = weakSelf()] {
        if (auto self = weak.lock())
            if (auto navigation = self->navigationController())
                navigation->popToRootViewController(false);
    });
}

void UserDetailViewController::follow()
{
    // The direction comes from the last relationship refresh: an existing outgoing relationship
    // means unfollow.
    const bool wasFollowing = m_outgoingRelationshipExists;
    TwitterManagerSwift::followUserWithUserID(profile.profileID, !wasFollowing, [weak = weakSelf(), wasFollowing](
                                                                                    OptionalError error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!error) {
            // On success, the counts and relationship are refreshed without reloading the list.
            self->retrieveUserDataWitnContentNeeded(false);
            return;
        }
        const QString action = wasFollowing ? QStringLiteral("Unfollow") : QStringLiteral("Follow");
        StatisticsHelperSwift::logError(error, EventName, action, false);
        // The alert's event name becomes, for example, "userDetail.follow".
        AlertViewController::showError(*error, EventName + QLatin1Char('.') + action.toLower(), true);
    });
}

std::optional<Attachment> UserDetailViewController::mediaOf(const ContentItem &element) const
{
    if (!element.media)
        return std::nullopt;
    // The cache is checked first; a store read is the fallback, and its result is not added to the
    // cache.
    auto found = m_media.constFind(*element.media);
    if (found != m_media.constEnd())
        return *found;
    std::optional<Attachment> media;
    DatabaseHelper::readWithBlock([&](StoreContext &context) { media = Attachment::fetch(context, *element.media); });
    return media;
}

std::optional<QString> UserDetailViewController::pictureAddressOf(const ContentItem &element) const
{
    const std::optional<Attachment> media = mediaOf(element);
    if (!media)
        return std::nullopt;
    // Type 2 media show their still image, which is looked up only in the cache; any other type
    // shows its own URL.
    if (media->type == 2) {
        if (!media->image)
            return std::nullopt;
        auto still = m_media.constFind(*media->image);
        return still == m_media.constEnd() ? std::nullopt : still->url;
    }
    return media->url;
}

qreal UserDetailViewController::getMediaHeightOfElement(const ContentItem &element) const
{
    const std::optional<Attachment> media = mediaOf(element);
    // A tweet whose picture size is unknown (width 0) gets no picture area rather than a division by zero.
    if (!media || media->width <= 0)
        return 0;
    // The height is scaled to the list's width and capped at the scroll view's height. For
    // example, 1080×1350 media at a width of 375 gives 468.75.
    const qreal height = m_listCollectionView->bounds().width() * qreal(media->height) / qreal(media->width);
    return std::min(height, m_detailScrollView->bounds().height());
}

qint64 UserDetailViewController::numberOfItems(uik::UICollectionView &, qint64)
{
    // The list reports zero items until the elements in common have loaded.
    return m_listElements ? m_listElements->size() : 0;
}

std::optional<QSizeF> UserDetailViewController::sizeForItem(uik::UICollectionView &view,
                                                            const uik::IndexPath &indexPath)
{
    const qreal width = view.bounds().width();
    // An out-of-range item gets a zero size instead of reading past the list.
    if (!m_listElements || indexPath.item() >= m_listElements->size())
        return QSizeF(0, 0);
    const ContentItem &element = m_listElements->at(indexPath.item());
    switch (platform) {
    case TwitterPlatform:
        // A Twitter item is its picture height plus a fixed text height.
        return QSizeF(width, getMediaHeightOfElement(element) + twitterItemTextHeight);
    case InstagramPlatform: {
        const std::optional<Attachment> media = mediaOf(element);
        // Media of unknown width are shown square.
        if (!media || media->width <= 0)
            return QSizeF(width, width);
        // The item keeps the media's aspect ratio: 1080×1350 at a width of 375 gives a height of
        // 468.75.
        return QSizeF(width, width * qreal(media->height) / qreal(media->width));
    }
    case FacebookPlatform:
        // Text-only Facebook items use the Twitter text height; all others use a fixed 184 points
        // on tablets and 132 on phones.
        if (element.type == 0)
            return QSizeF(width, twitterItemTextHeight);
        return QSizeF(width, uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad ? 184 : 132);
    default:
        return QSizeF(0, 0);
    }
}

uik::UICollectionViewCell *UserDetailViewController::cellForItem(uik::UICollectionView &view,
                                                                 const uik::IndexPath &indexPath)
{
    const qint64 item = indexPath.item();
    if (platform == FacebookPlatform) {
        auto *cell = static_cast<UserDetailCollectionViewCellFacebook *>(
            view.dequeueReusableCell(UserDetailCollectionViewCellFacebook::ReuseIdentifier));
        // The item's height is passed on, so the picture fits below the header.
        const std::optional<QSizeF> size = sizeForItem(view, indexPath);
        fillFacebookCell(*cell, item, size ? size->height() : 0);
        return cell;
    }
    if (platform == InstagramPlatform) {
        // Type 1 gets a photo cell; every other Instagram type gets a video cell.
        if (m_listElements->at(item).type == 1) {
            auto *cell = static_cast<UserDetailCollectionViewCellInstagramPhoto *>(
                view.dequeueReusableCell(UserDetailCollectionViewCellInstagramPhoto::ReuseIdentifier));
            fillInstagramPhotoCell(*cell, item);
            return cell;
        }
        auto *cell = static_cast<UserDetailCollectionViewCellInstagramVideo *>(
            view.dequeueReusableCell(UserDetailCollectionViewCellInstagramVideo::ReuseIdentifier));
        fillInstagramVideoCell(*cell, item);
        return cell;
    }
    // Any platform not handled above gets a Twitter cell.
    auto *cell = static_cast<UserDetailCollectionViewCellTwitter *>(
        view.dequeueReusableCell(UserDetailCollectionViewCellTwitter::ReuseIdentifier));
    fillTwitterCell(*cell, item);
    return cell;
}

void UserDetailViewController::fillTwitterCell(UserDetailCollectionViewCellTwitter &cell, qint64 item)
{
    const ContentItem &element = m_listElements->at(item);
    cell.index = item;
    auto *background = static_cast<uik::UIImageView *>(cell.backgroundView());
    if (const std::optional<uik::UIImage> image = uik::UIImage::named(QStringLiteral("ListItemEmptyBg")))
        background->setImage(image->resizableImage(uik::EdgeInsets {40, 40, 35, 35}));
    cell.layoutIfNeeded();
    cell.datetimeLabel()->setText(
        element.createdDate ? Utils::shortDateTimeString(fromStoreDate(*element.createdDate)) : QString());
    cell.messageLabel()->setText(element.text.value_or(QString()));
    // Without media, the picture area collapses to zero and the spinner stops. With media but no
    // address, the area and the spinner stay.
    if (!element.media) {
        cell.setPhotoImageHeight(0);
        cell.photoActivityIndicator()->stopAnimating();
        return;
    }
    cell.setPhotoImageHeight(getMediaHeightOfElement(element));
    cell.photoActivityIndicator()->startAnimating();
    const std::optional<QString> address = pictureAddressOf(element);
    if (!address)
        return;
    ImageHelper::sharedInstance().downloadWithURL(
        *address, [target = QPointer<UserDetailCollectionViewCellTwitter>(&cell), item](
                      std::optional<platform::Image> image, OptionalError error) {
            if (error)
                StatisticsHelperSwift::logError(error, EventName, QStringLiteral("Media image download"), true);
            // The same rule as for the other platforms: the cell must still exist and still show
            // this item.
            if (!target || target->index != item || !image)
                return;
            target->photoImage()->setImage(uik::UIImage(*image));
            target->photoActivityIndicator()->stopAnimating();
        });
}

void UserDetailViewController::didSelectItem(uik::UICollectionView &view, const uik::IndexPath &indexPath)
{
    // Only Facebook items open a detail.
    if (platform != FacebookPlatform)
        return;
    performSegue(QStringLiteral("showElementDetail"));
    // prepareForSegue reads the selected item, so deselecting comes after performSegue.
    view.deselectItem(indexPath, true);
}

} // namespace velmorant
