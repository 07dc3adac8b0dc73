#pragma once

#include "dashboard_cells.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_switch.h"
#include "social/model/top_element.h"
#include "social/queries/top_content_item_criteria.h"
#include "ui_kit/feature/feature_view_controller.h"

#include <QHash>
#include <QStringList>

namespace velmorant {

class AppConfig;
class BestTimeModel;
class DashboardManager;
class RemoteConfiguration;
class DashboardCollectionViewCellScoreMeter;

/// The dashboard tab: a list of widget cards, each summing up one side of the user's account from the
/// shared dashboard manager's figures. Which widgets show, and in which order, the remote "dashboardElements"
/// says. The first appearance downloads through the older base's refresh flow; later appearances rebuild
/// every card from the figures at hand. A card is built once per rebuild and kept, so scrolling it away and
/// back shows it as it was. Main thread only.
class DashboardViewController : public FeatureViewController,
                                public platform::uik::UICollectionViewDataSource,
                                public platform::uik::UICollectionViewDelegate
{
public:
    UIK_CLASS_NAME("DashboardViewController")

    DashboardViewController();
    ~DashboardViewController() override;

    // Outlets.
    platform::uik::UICollectionView *mainCollectionView() { return loaded().m_mainCollectionView; }
    platform::uik::UIActivityIndicatorView *activityIndicator() { return loaded().m_activityIndicator; }

    const QStringList &dashboardElements() const { return m_dashboardElements; }
    /// The cards built since the last rebuild, by reuse identifier.
    const QHash<QString, DashboardCollectionViewCell *> &dashboardCells() const { return m_dashboardCells; }
    const QStringList &popularityStrings() const { return m_popularityStrings; }
    const QList<RankedContentItem> &lunderwickElements() const { return m_lunderwickElements; }
    bool dashboardShouldBeLoaded() const { return m_dashboardShouldBeLoaded; }
    platform::uik::UIButton *appPromotionButton() const { return m_appPromotionButton; }
    /// What feeds the best-time widget: the best-time screen's model, made anew for each building.
    const std::shared_ptr<BestTimeModel> &bestTimeModel() const { return m_bestTimeModel; }

    /// The configuration the widget list and the promoted app are read from; the app's shared one unless set.
    void setConfiguration(std::shared_ptr<RemoteConfiguration> configuration)
    {
        m_configuration = std::move(configuration);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void getData() override;
    void loadFailed() override;

    /// Rebuilds the widget list from the figures at hand and shows it; with an error, after a failed
    /// download, no successful use is counted.
    void showDataWithError(const platform::OptionalError &error);
    /// Forgets every card and reloads the list, so that every widget is built anew.
    void reloadMainCollectionViewData();

    // The charts of the widgets.
    static QColor getChartMainColor();
    void showSocialScoreChartWithView(DashboardChartView &chart);
    void showSocialScoreComparisonChartWithView(DashboardChartView &chart, double value);
    void showFollowersChartWithView(DashboardChartView &chart, int days);
    void showContentItemsChartWithView(DashboardChartView &chart, int days);
    void showEngagementChartWithView(DashboardChartView &chart, int days);
    void showHashtagsChartWithView(DashboardChartView &chart);

    // The data source and delegate of the widget list and of the top-media strip.
    qint64 numberOfItems(platform::uik::UICollectionView &view, qint64 section) override;
    platform::uik::UICollectionViewCell *cellForItem(platform::uik::UICollectionView &view,
                                                     const platform::uik::IndexPath &indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::uik::UICollectionView &view,
                                      const platform::uik::IndexPath &indexPath) override;
    void didSelectItem(platform::uik::UICollectionView &view,
                       const platform::uik::IndexPath &indexPath) override;

protected:
    void loadView() override;

private:
    DashboardViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    std::weak_ptr<DashboardViewController> weakSelf();
    DashboardManager &manager() const;
    int platform() const;
    AppConfig appConfig() const;
    void downloadCompleted(const platform::OptionalError &error);
    QVariantMap contentLoadedParameters(const platform::OptionalError &error);
    void setUpAppPromotionButton();
    void showAppPromotionTipIfNeeded();

    // Building the widgets (dashboard_widget_filling.cpp).
    platform::uik::UICollectionViewCell *widgetCell(platform::uik::UICollectionView &view, qint64 row);
    /// Fills the card as its class's widget; a card of an unknown id stays bare.
    void fillWidget(DashboardCollectionViewCell &cell);
    void fillScoreMeter(DashboardCollectionViewCellScoreMeter &cell);
    void fillScore(DashboardCollectionViewCellScore &cell);
    void fillUserComparison(DashboardCollectionViewCellUserComparison &cell);
    void fillFollowers(DashboardCollectionViewCellFollowers &cell);
    void fillTopContentItems(DashboardCollectionViewCellTopContentItems &cell);
    void fillContentItems(DashboardCollectionViewCellContentItems &cell);
    void fillEngagement(DashboardCollectionViewCellEngagement &cell);
    void fillBestTimeToPost(DashboardCollectionViewCellBestTimeToPost &cell);
    void fillHashtags(DashboardCollectionViewCellHashtags &cell);
    platform::uik::UICollectionViewCell *mediaCell(platform::uik::UICollectionView &view, qint64 row);

    QStringList m_dashboardElements;
    QHash<QString, DashboardCollectionViewCell *> m_dashboardCells;
    QStringList m_popularityStrings;
    QList<RankedContentItem> m_lunderwickElements;
    bool m_dashboardShouldBeLoaded = true;
    /// Counts the rebuilds, so that an answer meant for an earlier one is dropped.
    quint64 m_rebuild = 0;
    platform::uik::UIButton *m_appPromotionButton = nullptr;
    std::shared_ptr<BestTimeModel> m_bestTimeModel;
    std::shared_ptr<RemoteConfiguration> m_configuration;

    platform::uik::UICollectionView *m_mainCollectionView = nullptr;
    platform::uik::UIActivityIndicatorView *m_activityIndicator = nullptr;
};

} // namespace velmorant
