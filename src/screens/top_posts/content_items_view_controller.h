#pragma once

#include "fan_bar_animation.h"
#include "platform/dispatch/scheduler.h"
#include "platform/images/image.h"
#include "platform/qtuikit/ui_refresh_control.h"
#include "platform/qtuikit/ui_table_view.h"
#include "platform/qtuikit/ui_text_field.h"
#include "social/queries/top_posts_query.h"
#include "social/rankings/content_item_manager.h"
#include "ui_kit/controls/ui_segmented_control_unselectable.h"
#include "ui_kit/feature/feature_view_controller.h"
#include "ui_kit/photo_browser/photo_browser_delegate.h"
#include "ui_kit/picker/picker_text_field.h"

#include <QPointer>
#include <QSizeF>
#include <array>
#include <functional>
#include <memory>
#include <optional>


namespace velmorant {

/// The user's own tweets ranked by their time-decayed activity ("lunderwick"): filters of type and order,
/// top lists by likes or retweets, a search panel at the top of the list (hashtags, places, mentioned
/// accounts, a date range and free text, each picker offering only what the rest of the search leaves),
/// at most 500 rows with their fan bars, and a floating button that opens the collage with every photo of
/// the list. A text or video row opens the tweet's detail, a photo row a browser of the list's photos.
///
/// Built on the older feature base: the first appearance runs its refresh flow, whose getData downloads
/// through the content-item manager and then rebuilds the filters and reloads the list. Every change of a
/// filter, top list, picker or the free text reloads the list from the store at once. Main thread only.
class ContentItemsViewController : public FeatureViewController,
                                   public platform::uik::UITableViewDataSource,
                                   public platform::uik::UITableViewDelegate,
                                   public PhotoBrowserDelegate
{
public:
    UIK_CLASS_NAME("ContentItemsViewController")

    static inline const QString sceneIdentifier = QStringLiteral("ContentItemsViewController");
    static constexpr qreal sectionHeaderHeight = 32;

    /// Downloads and ranks the profile's tweets, then answers the number of ranked tweets or an error.
    using Download = std::function<void(const Profile &profile, ContentItemManager::CountCompletion completion)>;
    using PictureCompletion = std::function<void(std::optional<platform::Image> image, OptionalError error)>;
    /// Fetches a row's picture scaled and cropped to the size (points, for the screen's scale, faces kept
    /// in view); the completion runs once on the main thread.
    using PictureLoader = std::function<void(const QString &url, const QSizeF &size, PictureCompletion completion)>;

    /// As the storyboard makes it: the shared content-item manager, its download and the image helper.
    ContentItemsViewController();
    /// The same with another manager (its filters and figures) and another download.
    ContentItemsViewController(std::shared_ptr<ContentItemManager> manager, Download download);
    ~ContentItemsViewController() override;

    void setPictureLoader(PictureLoader loader) { m_pictureLoader = std::move(loader); }

    // What the base asks.
    void getData() override;
    void resetFilters() override;
    void loadFailed() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(platform::uik::UIStoryboardSegue &segue, const std::shared_ptr<void> &sender) override;

    // Actions.
    void createFilters();
    void filter(UISegmentedControlUnselectable *sender);
    void showTopList(platform::uik::UIButton *sender);
    void resetTopListButtons();
    void searchByText();
    void showSearchAnimated(bool animated);
    void hideSearchAnimated(bool animated);
    /// Shows the panel when the list has scrolled past its top, else scrolls it away.
    void showHideSearch();
    /// Some of the panel is on view.
    bool isSearchShown() const;
    /// The tap that ends the free text's editing, while it is edited.
    const std::shared_ptr<platform::uik::UIGestureRecognizer> &endEditingTap() const { return m_endEditingTap; }
    /// Recomputes the list, its facets and its title; the sender is the control that caused the reload.
    void reloadTableViewData(const QObject *sender);
    void dropViewDidBeginRefreshing();
    /// Signs in again with the platform's permissions, then loads as on the first appearance.
    void askForPermissions();
    /// Opens the profile of the author of the row the sender (a control of a row) lies in.
    void showProfileDetail(platform::uik::UIView *sender);
    void openCollage();

    // State.
    const TopElementFilterList &filters() const { return m_filters; }
    const QList<RankedContentItem> &result() const { return m_result; }
    const QString &titleStringKey() const { return m_titleStringKey; }
    bool isChronologicalOrderSelected() const { return m_isChronologicalOrderSelected; }
    float fanBarMaxWitdh() const { return m_fanBarMaxWitdh; }
    bool isSearchActive() const { return m_isSearchActive; }
    const top_posts::FanBarAnimation &fanBarAnimation() const { return m_fanBarAnimation; }

    // Outlets.
    platform::uik::UIView *filterView() const { return m_filterView; }
    UISegmentedControlUnselectable *filterLeftSegmentedControl() const { return m_filterLeft; }
    UISegmentedControlUnselectable *filterCenterSegmentedControl() const { return m_filterCenter; }
    UISegmentedControlUnselectable *filterRightSegmentedControl() const { return m_filterRight; }
    const QList<UISegmentedControlUnselectable *> &filterSegmentedControls() const { return m_filterSegmentedControls; }
    platform::uik::UILabel *titleLabel() const { return m_titleLabel; }
    platform::uik::UITableView *contentItemsTable() const { return m_table; }
    platform::uik::UIButton *searchButton() const { return m_searchButton; }
    platform::uik::UILabel *searchActiveStateLabel() const { return m_searchActiveStateLabel; }
    platform::uik::UIView *searchView() const { return m_searchView; }
    platform::uik::UIView *topButtonsView() const { return m_topButtonsView; }
    platform::uik::UIButton *topLikedButton() const { return m_topButtons[0]; }
    platform::uik::UIButton *topCommentedButton() const { return m_topButtons[1]; }
    platform::uik::UIButton *topSharedButton() const { return m_topButtons[2]; }
    platform::uik::UIView *searchByAlbumView() const { return m_facetRows[album].view; }
    platform::uik::UIView *searchByHashtagView() const { return m_facetRows[hashtag].view; }
    platform::uik::UIView *searchByPlaceView() const { return m_facetRows[place].view; }
    platform::uik::UIView *searchByTagView() const { return m_facetRows[tag].view; }
    platform::uik::UIView *searchByDateView() const { return m_facetRows[date].view; }
    platform::uik::UIView *searchByTextView() const { return m_facetRows[text].view; }
    platform::uik::UITextField *textSearchTextField() const { return m_facetRows[text].field; }
    PickerTextField *albumPicker() const { return m_pickers[album]; }
    PickerTextField *hashtagPicker() const { return m_pickers[hashtag]; }
    PickerTextField *placePicker() const { return m_pickers[place]; }
    PickerTextField *tagPicker() const { return m_pickers[tag]; }
    PickerTextField *datePicker() const { return m_pickers[date]; }
    platform::uik::UIRefreshControl *refreshControl() const { return m_refreshControl; }
    platform::uik::UIButton *collageButton() const { return m_collageButton; }

    // The list.
    qint64 numberOfRows(platform::uik::UITableView &table, qint64 section) override;
    platform::uik::UITableViewCell *cellForRow(platform::uik::UITableView &table,
                                               const platform::uik::IndexPath &indexPath) override;
    std::optional<qreal> heightForRow(platform::uik::UITableView &table,
                                      const platform::uik::IndexPath &indexPath) override;
    std::optional<qreal> heightForHeader(platform::uik::UITableView &table, qint64 section) override;
    platform::uik::UIView *viewForHeader(platform::uik::UITableView &table, qint64 section) override;
    void willDisplayCell(platform::uik::UITableView &table, platform::uik::UITableViewCell &cell,
                         const platform::uik::IndexPath &indexPath) override;
    void didSelectRow(platform::uik::UITableView &table, const platform::uik::IndexPath &indexPath) override;

    // The photo browser.
    qint64 numberOfPhotosInPhotoBrowser(PhotoBrowserViewController &browser) override;
    PhotoBrowserPhoto photoAtIndex(PhotoBrowserViewController &browser, qint64 index) override;
    bool actionButtonPressedForPhotoAtIndex(PhotoBrowserViewController &browser, qint64 index) override;

protected:
    void loadView() override;

private:
    enum Facet { album, hashtag, place, tag, date, text, facetCount };
    struct FacetRow
    {
        QPointer<platform::uik::UIView> view;
        QPointer<platform::uik::UIImageView> icon;
        QPointer<platform::uik::UITextField> field;
    };

    std::weak_ptr<ContentItemsViewController> weakSelf();
    void buildSearchPanel();
    void createPickers();
    void layOutSearchPanel();
    void layOutSectionHeader();
    void downloadCompleted(OptionalError error);
    /// Starts or ends the pull-to-refresh state without a pull.
    void setRefreshing(bool refreshing);
    void emptyRowFollowsRefreshing();
    TopPostsSearch currentSearch() const;
    void applyFacets(const TopPostsFacets &facets);
    void fillCell(class ContentItemsTableViewCell &cell, qint64 row);
    void animateFanBarLoading(qint64 lastRow);
    QList<ContentItem> collagePhotos() const;

    std::shared_ptr<ContentItemManager> m_manager;
    Download m_download;
    PictureLoader m_pictureLoader;

    TopElementFilterList m_filters;
    QList<UISegmentedControlUnselectable *> m_filterSegmentedControls;
    TopElementFilterValueList m_selectedFilterValues;
    QString m_titleStringKey;
    QList<RankedContentItem> m_result;
    float m_activityIndexSum = 0;
    float m_activityIndexMax = 0;
    float m_fanBarMaxWitdh = 0;
    bool m_feedShouldBeLoaded = true;
    bool m_searchShouldBeShown = true;
    bool m_isChronologicalOrderSelected = false;
    bool m_shouldAnimateFanBarLoading = true;
    bool m_isSearchActive = false;
    std::optional<qint64> m_selectedRow;
    QPointer<platform::uik::UIView> m_profileDetailSender;
    QList<PhotoBrowserPhoto> m_browserPhotos;
    top_posts::FanBarAnimation m_fanBarAnimation;
    platform::Timer m_fanBarStart;
    platform::Timer m_refreshTimer;
    std::shared_ptr<platform::uik::UIGestureRecognizer> m_endEditingTap;

    QPointer<platform::uik::UIView> m_filterView;
    QPointer<UISegmentedControlUnselectable> m_filterLeft;
    QPointer<UISegmentedControlUnselectable> m_filterCenter;
    QPointer<UISegmentedControlUnselectable> m_filterRight;
    QPointer<platform::uik::UILabel> m_titleLabel;
    QPointer<platform::uik::UITableView> m_table;
    QPointer<platform::uik::UIView> m_sectionHeader;
    QPointer<platform::uik::UIButton> m_searchButton;
    QPointer<platform::uik::UILabel> m_searchActiveStateLabel;
    QPointer<platform::uik::UIView> m_searchView;
    QPointer<platform::uik::UIView> m_topButtonsView;
    std::array<QPointer<platform::uik::UIButton>, 3> m_topButtons;
    std::array<FacetRow, facetCount> m_facetRows;
    std::array<QPointer<PickerTextField>, facetCount> m_pickers;
    QPointer<platform::uik::UIRefreshControl> m_refreshControl;
    QPointer<platform::uik::UIButton> m_collageButton;
};

} // namespace velmorant
