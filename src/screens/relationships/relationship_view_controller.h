#pragma once

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/gradient_layer.h"
#include "platform/qtuikit/ui_refresh_control.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_table_view.h"
#include "sharing/themes/theme_context.h"
#include "sharing/themes/word_cloud_groups.h"
#include "social/relationships/relationship.h"
#include "social/relationships/relationship_direction.h"
#include "social/relationships/relationship_filter.h"
#include "social/relationships/relationship_time_frames.h"
#include "ui_kit/feature/feature_view_controller_swift.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace velmorant {

class AppConfigSwift;
class RelationshipManager;
class RelationshipTableViewCell;
class RelationshipTileView;
class UserDetailViewController;

/// The followers screen and the following screen: one class, its direction taken from the feature. Four
/// tiles count all, new, recovered and lost follows since the start of the chosen time frame (always a past
/// download); the selected tile's accounts are listed below, 100 at a time and at most 200. On the followers
/// screen a load is followed by pop-ups that lead to the word cloud. Main thread only.
class RelationshipViewController : public FeatureViewControllerSwift,
                                   public platform::uik::UITableViewDataSource,
                                   public platform::uik::UITableViewDelegate
{
public:
    UIK_CLASS_NAME("RelationshipViewController")

    using Filter = RelationshipFilter::Kind;
    using TimeFrame = RelationshipTimeFrame;
    /// The rows a list request asks for at a time, and the row whose display asks for the next page.
    static constexpr int pageSize = 100;
    static constexpr qint64 pagingRow = pageSize - 1;
    static constexpr qreal rowHeight = 67;
    static constexpr qreal emptyRowHeight = 134;

    RelationshipViewController();
    ~RelationshipViewController() override;

    /// Followers for the feature Followers; following for any other feature or none.
    RelationshipDirection direction() const;
    /// "followers" or "following".
    QString name() const override;

    // Outlets.
    platform::uik::UISegmentedControl *timeFrameSegmentControl()
    {
        return loaded().m_timeFrameSegmentControl;
    }
    RelationshipTileView *tile(Filter filter);
    platform::uik::UILabel *titleLabel() { return loaded().m_titleLabel; }
    platform::uik::UITableView *relationshipTableView() { return loaded().m_tableView; }
    platform::uik::UIView *relationshipTableFooterView() { return loaded().m_footerView; }
    platform::uik::UIActivityIndicatorView *paginatiomActivityIndicatorView()
    {
        return loaded().m_paginationIndicator;
    }
    /// On a pad, where the embedded profile detail goes.
    platform::uik::UIView *detailView() { return loaded().m_detailView; }
    platform::uik::UIRefreshControl *refreshControl() const { return m_refreshControl; }
    const std::shared_ptr<UserDetailViewController> &profileDetailViewController() const
    {
        return m_profileDetailViewController;
    }

    // State.
    const QList<TimeFrame> &timeFrames() const { return m_timeFrames; }
    Filter mainFilter() const { return m_mainFilter; }
    const std::optional<QList<Relationship>> &relationships() const { return m_relationships; }
    qint64 currentRelationshipCount() const { return m_currentRelationshipCount; }
    int currentVisibleRelationshipCount() const { return m_currentVisibleRelationshipCount; }
    const QList<WordCloudGroup> &wordCloudGroups() const { return m_wordCloudGroups; }
    /// The floating button of the first word-cloud group; none without one.
    platform::uik::UIButton *wordCloudButton() const { return m_wordCloudButton; }

    /// How the screen opens the word-cloud tab; the app's tab bar unless replaced (tests).
    void setOpenWordCloud(std::function<void()> open) { m_openWordCloud = std::move(open); }
    /// Where "automaticPopupDelay" is read; the app's configuration unless replaced (tests).
    void setConfiguration(const AppConfigSwift *configuration) { m_configuration = configuration; }
    /// What the word-cloud groups are chosen by; the app's own unless replaced (tests).
    void setThemeContext(ThemeContext context) { m_themeContext = std::move(context); }
    /// The number of the latest list request, which the answer to it carries.
    quint64 latestListRequest() const { return m_listRequest; }

    // The load (first appearance and pull to refresh).
    void loadContent() override;
    void loadingScreenShown() override;
    void relationshipsLoaded(const platform::OptionalError &error);
    /// Recounts the tiles for the selected time frame; with updateChanges, also the change tiles, the
    /// variation and the tile selection. Gives (total, new, recovered, lost).
    std::tuple<qint64, qint64, qint64, qint64> updateCounts(bool updateChanges);
    void selectFilter(Filter filter);
    /// The tile buttons' action.
    void applyFilter(platform::uik::UIControl &sender);
    /// The pull-to-refresh control's action.
    void refreshListData();
    void showAfterLoadPopups();

    // Time frames.
    void updateTimeFrames();
    /// The segmented control's action.
    void changeTimeFrame();

    // The list.
    /// Loads the selected tile's list afresh, or with `more` one further page.
    void loadList(bool more);
    /// A list answer; only the answer to the latest request is used.
    void listLoaded(std::optional<QList<Relationship>> rows, qint64 total,
                    const platform::OptionalError &error, quint64 request);
    QString titleText(Filter filter) const;
    platform::uik::UITableViewCell *makeCell(platform::uik::UITableView &table, qint64 row);
    void openProfileDetail(qint64 row);
    /// The account a row shows: the follower on the followers screen, the followed account otherwise.
    std::optional<Profile> accountOfRow(qint64 row) const;

    qint64 numberOfRows(platform::uik::UITableView &table, qint64 section) override;
    platform::uik::UITableViewCell *cellForRow(platform::uik::UITableView &table,
                                               const platform::uik::IndexPath &indexPath) override;
    std::optional<qreal> heightForRow(platform::uik::UITableView &table,
                                      const platform::uik::IndexPath &indexPath) override;
    void didSelectRow(platform::uik::UITableView &table, const platform::uik::IndexPath &indexPath) override;
    void prepareForSegue(platform::uik::UIStoryboardSegue &segue,
                         const std::shared_ptr<void> &sender) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    /// On a pad, the profile detail beside the list: it appears and disappears with the screen.
    std::vector<std::shared_ptr<platform::uik::UIViewController>>
    childrenForAppearanceForwarding() const override;

protected:
    void loadView() override;

private:
    RelationshipViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    std::weak_ptr<RelationshipViewController> weakSelf();
    RelationshipManager *relationshipManager() const;
    /// The start of the time frame at the selected segment (the moment of asking before any is built).
    void reloadProfile();
    QDateTime selectedStart() const;
    void showError(const platform::Error &error, const QString &notes);
    void loadFailed() override;
    void installWordCloudButton();
    void openWordCloud();
    void showWordCloudPromotion();
    void fillCell(RelationshipTableViewCell &cell, qint64 row);
    void closeProfileDetail();
    /// The spinner and the footer of a list request under way.
    void setListRequestRunning(bool running);
    bool isListRequestRunning() const;

    platform::uik::UISegmentedControl *m_timeFrameSegmentControl = nullptr;
    RelationshipTileView *m_allView = nullptr;
    RelationshipTileView *m_newView = nullptr;
    RelationshipTileView *m_recoveredView = nullptr;
    RelationshipTileView *m_lostView = nullptr;
    platform::uik::UILabel *m_titleLabel = nullptr;
    platform::uik::UITableView *m_tableView = nullptr;
    platform::uik::UIView *m_footerView = nullptr;
    platform::uik::UIActivityIndicatorView *m_paginationIndicator = nullptr;
    platform::uik::UIView *m_detailView = nullptr;
    /// The screen's until the table takes it.
    QPointer<platform::uik::UIRefreshControl> m_refreshControl;
    std::shared_ptr<platform::uik::CAGradientLayer> m_listFooterGradientLayer;
    std::shared_ptr<UserDetailViewController> m_profileDetailViewController;
    platform::uik::UIButton *m_wordCloudButton = nullptr;

    QList<TimeFrame> m_timeFrames;
    Filter m_mainFilter = Filter::all;
    std::optional<QList<Relationship>> m_relationships;
    bool m_relationshipListShouldBeLoaded = true;
    qint64 m_currentRelationshipCount = 0;
    int m_currentVisibleRelationshipCount = 0;
    /// Numbers the list requests; an answer to any but the latest is stale.
    quint64 m_listRequest = 0;
    bool m_download = false;
    bool m_pagePosted = false;
    QList<WordCloudGroup> m_wordCloudGroups;
    std::function<void()> m_openWordCloud;
    const AppConfigSwift *m_configuration = nullptr;
    std::optional<ThemeContext> m_themeContext;
    platform::Timer m_promotionTimer;
    platform::Timer m_refreshTimer;
};

} // namespace velmorant
