/*
 * Screen showing a user's followers or following, depending on the feature it was opened for. Each
 * load goes through the shared RelationshipManager. relationshipsLoaded then rereads the stored
 * profile, rebuilds the time frames and fills the four tiles through updateCounts. selectFilter is
 * the one path that changes m_mainFilter; it updates the tiles' looks and reloads the list below
 * them. On a pad the list takes a fixed fraction of the width and a detail view fills the rest.
 * Every deferred callback holds the screen only through weakSelf, so nothing runs on a screen that
 * is gone.
 */
#include "relationship_view_controller.h"

#include "core/config/app_config_swift.h"
#include "core/config/remote_number.h"
#include "core/errors/app_error.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/qtuikit/ui_image.h"
#include "platform/qtuikit/ui_screen.h"
#include "relationship_table_view_cell.h"
#include "relationship_texts.h"
#include "relationship_tile_view.h"
#include "screens/detail/user_detail_view_controller.h"
#include "sharing/wordcloud/word_cloud.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/model/database_helper.h"
#include "social/relationships/relationship_filter_value.h"
#include "social/relationships/relationship_manager.h"
#include "ui_kit/controls/no_results_table_view_cell.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/feature/feature_screen_parts.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;
using platform::OptionalError;
using Event = StatisticsHelperSwift::Event;
namespace texts = relationship_texts;

namespace {

// Layout, in points.
constexpr qreal screenMargin = 12;
constexpr qreal segmentTop = 8;
constexpr qreal segmentHeight = 30;
constexpr qreal tileGap = 8;
constexpr qreal tileHeight = 100;
constexpr qreal titleHeight = 24;
constexpr qreal footerHeight = 44;
constexpr qreal padListWidthFraction = 0.45;

const QString noResultsReuseIdentifier = QStringLiteral("NoResultsTableViewCell");

// The cell shown in place of an empty list. Its label grows with the cell and wraps over as many
// lines as needed.
NoResultsTableViewCell *makeNoResultsCell()
{
    auto *cell = new NoResultsTableViewCell(uik::UITableViewCell::Style::basic, noResultsReuseIdentifier);
    auto *label = new uik::UILabel();
    label->setNumberOfLines(0);
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(AppUI::font(AppUI::fontNameStandard(), 14));
    label->setAutoresizingMask(uik::UIView::flexibleWidth | uik::UIView::flexibleHeight);
    cell->setNoResultsLabel(label);
    cell->setSelectionStyle(uik::UITableViewCell::SelectionStyle::none);
    return cell;
}

} // namespace

// The manager is a singleton, so it is wrapped with a no-op deleter; the screen never deletes it.
RelationshipViewController::RelationshipViewController()
    : m_refreshControl(new uik::UIRefreshControl())
{
    setTopElementManager(std::shared_ptr<TopElementManager>(&RelationshipManager::shared(), [](auto *) {}));
}

RelationshipViewController::~RelationshipViewController()
{
    // The table owns the control once it is attached; before that it is the screen's.
    if (m_refreshControl && !m_refreshControl->parent())
        delete m_refreshControl;
}

// shared_from_this throws unless the screen is owned by a std::shared_ptr, so every screen must be
// created that way.
std::weak_ptr<RelationshipViewController> RelationshipViewController::weakSelf()
{
    return std::static_pointer_cast<RelationshipViewController>(shared_from_this());
}

// Null when the top element manager has been replaced by one of another type; loadContent and
// updateCounts check for this.
RelationshipManager *RelationshipViewController::relationshipManager() const
{
    return dynamic_cast<RelationshipManager *>(topElementManager().get());
}

// Only the followers feature gives the followers direction; every other feature lists following.
RelationshipDirection RelationshipViewController::direction() const
{
    return feature() == AppFeature(AppFeature::followers).rawValue() ? RelationshipDirection::followers
                                                                     : RelationshipDirection::following;
}

QString RelationshipViewController::name() const
{
    return direction() == RelationshipDirection::followers ? QStringLiteral("followers")
                                                           : QStringLiteral("following");
}

// Null only for Filter::none. It loads the view first so the tiles exist.
RelationshipTileView *RelationshipViewController::tile(Filter filter)
{
    loadViewIfNeeded();
    switch (filter) {
    case Filter::all:
        return m_allView;
    case Filter::started:
        return m_newView;
    case Filter::recovered:
        return m_recoveredView;
    case Filter::lost:
        return m_lostView;
    case Filter::none:
        break;
    }
    return nullptr;
}

// The view.

void RelationshipViewController::loadView()
{
    auto *root = new uik::UIView();
    m_timeFrameSegmentControl = new uik::UISegmentedControl();
    // Only the All tile has a variation label; viewDidLoad and updateCounts rely on that.
    m_allView = new RelationshipTileView(true);
    m_newView = new RelationshipTileView(false);
    m_recoveredView = new RelationshipTileView(false);
    m_lostView = new RelationshipTileView(false);
    m_titleLabel = new uik::UILabel();
    m_titleLabel->setFont(AppUI::font(AppUI::fontNameBold(), 15));
    m_tableView = new uik::UITableView();
    m_footerView = new uik::UIView();
    m_paginationIndicator = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::medium);
    m_paginationIndicator->setHidesWhenStopped(true);
    m_paginationIndicator->setColor(Qt::white);
    m_footerView->addSubview(m_paginationIndicator);
    m_detailView = new uik::UIView();
    for (uik::UIView *each : std::initializer_list<uik::UIView *> {
             m_timeFrameSegmentControl, m_allView, m_newView, m_recoveredView, m_lostView, m_titleLabel,
             m_tableView, m_footerView, m_detailView})
        root->addSubview(each);
    // The detail view is hidden on phones, and there viewDidLayoutSubviews gives it zero width.
    m_detailView->setHidden(!AppUI::isPad());
    setView(root);
}

void RelationshipViewController::viewDidLoad()
{
    FeatureViewControllerSwift::viewDidLoad();
    // The list, and on a pad the detail beside it, show the screen's own background.
    const uik::UIView &root = *view();
    // Both views copy the root's colour and pattern, so they are drawn with the screen's
    // background.
    const auto showRootBackground = [&root](uik::UIView &each) {
        each.setBackgroundColor(root.backgroundColor());
        each.setBackgroundPatternImage(root.backgroundPatternImage());
    };
    showRootBackground(*m_tableView);
    if (AppUI::isPad())
        showRootBackground(*m_detailView);
    m_tableView->setShowsSeparators(false);

    m_timeFrameSegmentControl->setHidden(true);
    // Stays hidden until updateTimeFrames, or updateCounts finding a change, shows it.
    m_timeFrameSegmentControl->addAction(
        uik::UIControl::valueChanged, [this](uik::UIControl &) { changeTimeFrame(); },
        std::weak_ptr<const void>(weakSelf()));

    const QString suffix = texts::directionSuffix(direction());
    m_allView->titleLabel()->setText(texts::localized(QStringLiteral("Relationships.Total.Title.") + suffix));
    m_newView->titleLabel()->setText(texts::localized(QStringLiteral("Relationships.New.Title")));
    m_recoveredView->titleLabel()->setText(texts::localized(QStringLiteral("Relationships.Recovered.Title")));
    m_lostView->titleLabel()->setText(texts::localized(QStringLiteral("Relationships.Lost.Title")));
    m_allView->button()->setTitle(texts::localized(QStringLiteral("Relationships.ShowButton.All")));
    // The change tiles show "0" until updateCounts is called with updateChanges set.
    for (RelationshipTileView *changeTile : {m_newView, m_recoveredView, m_lostView}) {
        changeTile->button()->setTitle(texts::localized(QStringLiteral("Relationships.ShowButton")));
        changeTile->valueLabel()->setText(QStringLiteral("0"));
    }
    m_allView->variationLabel()->setText(QString());
    m_titleLabel->setText(QString());
    // All four buttons share one handler, which tells the tiles apart by the sender.
    for (RelationshipTileView *each : {m_allView, m_newView, m_recoveredView, m_lostView})
        each->button()->addAction(
            uik::UIControl::touchUpInside, [this](uik::UIControl &sender) { applyFilter(sender); },
            std::weak_ptr<const void>(weakSelf()));

    // The gradient fades from black at the footer's top to transparent at its bottom, behind the
    // pagination spinner.
    m_listFooterGradientLayer = std::make_shared<uik::CAGradientLayer>();
    m_listFooterGradientLayer->setColors({Qt::black, Qt::transparent});
    m_listFooterGradientLayer->setStartPoint(QPointF(0.5, 0.0));
    m_listFooterGradientLayer->setEndPoint(QPointF(0.5, 1.0));
    m_footerView->insertSublayer(m_listFooterGradientLayer, 0);
    m_footerView->setHidden(true);

    m_refreshControl->addAction(
        uik::UIControl::valueChanged, [this](uik::UIControl &) { refreshListData(); },
        std::weak_ptr<const void>(weakSelf()));
    m_tableView->setRefreshControl(m_refreshControl);

    m_tableView->setRowHeight(rowHeight);
    m_tableView->registerCell(RelationshipTableViewCell::ReuseIdentifier,
                              [](const QString &) { return new RelationshipTableViewCell(); });
    m_tableView->registerCell(noResultsReuseIdentifier, [](const QString &) { return makeNoResultsCell(); });
    auto self = shared_from_this();
    // The aliasing constructor shares ownership of the screen while pointing at this object, so
    // the table keeps the screen alive as its source.
    m_tableView->setDataSource(std::shared_ptr<uik::UITableViewDataSource>(self, this));
    m_tableView->setDelegate(std::shared_ptr<uik::UITableViewDelegate>(self, this));

    // Falls back to the system theme when no theme context was given.
    m_wordCloudGroups = WordCloud::loadGroups(m_themeContext.value_or(ThemeContext::system()));
    installWordCloudButton();
}

void RelationshipViewController::viewWillAppear(bool animated)
{
    FeatureViewControllerSwift::viewWillAppear(animated);
    // An empty background name means no look has been set yet. On the first appearance the All
    // tile is selected and the change tiles are not.
    if (m_allView->backgroundName().isEmpty()) {
        m_allView->setSelectedLook(true);
        for (RelationshipTileView *changeTile : {m_newView, m_recoveredView, m_lostView})
            changeTile->setSelectedLook(false);
    }
    // The flag is cleared before the work starts, so a later appearance does not start a second
    // load unless the flag is set again.
    if (!m_relationshipListShouldBeLoaded)
        return;
    m_relationshipListShouldBeLoaded = false;
    m_refreshControl->beginRefreshing();
    showLoadingScreen(true);
    if (!topElementManager())
        return;
    // The result goes to loginCheckCompleted, and only while the screen still exists.
    topElementManager()->checkLoginWithCompletionHandler(
        [weak = weakSelf()](bool needsLogin, OptionalError error) {
            if (auto self = weak.lock())
                self->loginCheckCompleted(needsLogin, std::move(error));
        });
}

void RelationshipViewController::viewDidLayoutSubviews()
{
    const QRectF box = view()->bounds();
    // On a 1024-point pad the list is floor(460.8) = 460 points wide; on a phone it fills the
    // width.
    const qreal listWidth = AppUI::isPad() ? std::floor(box.width() * padListWidthFraction) : box.width();
    const qreal innerWidth = listWidth - 2 * screenMargin;
    m_timeFrameSegmentControl->setFrame(QRectF(screenMargin, segmentTop, innerWidth, segmentHeight));
    // Tiles on whole points: a tile on a half point is rounded to fewer pixels than its picture, which loses
    // its right border. The right column keeps to the right margin; the gap takes the odd point.
    const qreal tileWidth = std::floor((innerWidth - tileGap) / 2);
    const qreal rightColumn = screenMargin + innerWidth - tileWidth;
    const qreal tilesTop = segmentTop + segmentHeight + tileGap;
    m_allView->setFrame(QRectF(screenMargin, tilesTop, tileWidth, tileHeight));
    m_newView->setFrame(QRectF(rightColumn, tilesTop, tileWidth, tileHeight));
    m_recoveredView->setFrame(QRectF(screenMargin, tilesTop + tileHeight + tileGap, tileWidth, tileHeight));
    m_lostView->setFrame(QRectF(rightColumn, tilesTop + tileHeight + tileGap, tileWidth, tileHeight));
    // Below two rows of tiles and two gaps: 46 + 200 + 16 = 262.
    const qreal titleTop = tilesTop + 2 * tileHeight + 2 * tileGap;
    m_titleLabel->setFrame(QRectF(screenMargin, titleTop, innerWidth, titleHeight));
    const qreal tableTop = titleTop + titleHeight + 4;
    const QRectF table(0, tableTop, listWidth, std::max<qreal>(0, box.height() - tableTop));
    m_tableView->setFrame(table);
    // The footer overlaps the table's last 44 points rather than sitting below it.
    m_footerView->setFrame(QRectF(0, table.bottom() - footerHeight, listWidth, footerHeight));
    const QSizeF spinner = m_paginationIndicator->intrinsicContentSize();
    m_paginationIndicator->setFrame(
        QRectF(QPointF((listWidth - spinner.width()) / 2, (footerHeight - spinner.height()) / 2), spinner));
    m_listFooterGradientLayer->setFrame(m_footerView->bounds());
    // The detail view takes whatever width the list leaves, which is zero on a phone.
    m_detailView->setFrame(QRectF(listWidth, 0, box.width() - listWidth, box.height()));
    FeatureViewControllerSwift::viewDidLayoutSubviews();
}

// The load.

void RelationshipViewController::loadingScreenShown()
{
    // No tile is selected while the loading screen is up.
    selectFilter(Filter::none);
}

void RelationshipViewController::loadFailed()
{
    m_refreshControl->endRefreshing();
}

void RelationshipViewController::showError(const platform::Error &error, const QString &notes)
{
    m_refreshControl->endRefreshing();
    StatisticsHelperSwift::logError(error, name(), notes, false);
    AlertViewControllerSwift::showError(error, name());
}

// Starts a load. Without a profile or a RelationshipManager, it hides the loading screen and then
// shows a message error.
void RelationshipViewController::loadContent()
{
    RelationshipManager *manager = relationshipManager();
    if (!profile() || !manager) {
        hideLoadingScreenThen([weak = weakSelf()] {
            if (auto self = weak.lock())
                self->showError(platform::Error {AppErrorDomain, AppErrorCode::message, QString(), {}},
                                QStringLiteral("Profile empty"));
        });
        return;
    }
    // Followers always download. Following downloads only when relationships are already held and
    // the list is not empty.
    m_download
        = direction() == RelationshipDirection::followers || (m_relationships && !m_relationships->isEmpty());
    // The timed event starts only when downloading, matching its stop in relationshipsLoaded,
    // which checks the same flag.
    if (m_download)
        StatisticsHelper::logTimeEventStart(name() + QStringLiteral("Loading"), true);
    m_currentVisibleRelationshipCount = pageSize;
    manager->getRelationships(
        direction(), *profile(), m_download, {}, std::nullopt, 0,
        [weak = weakSelf()](std::optional<QList<Relationship>>, qint64, OptionalError error) {
            if (auto self = weak.lock())
                self->relationshipsLoaded(error);
        });
}

// The order matters. The profile is reread before the All tile's total is counted, and the time
// frames are rebuilt before updateCounts reads the selected start.
void RelationshipViewController::relationshipsLoaded(const OptionalError &error)
{
    if (error) {
        hideLoadingScreenThen([weak = weakSelf(), error = *error] {
            if (auto self = weak.lock())
                self->showError(error, QStringLiteral("Relationships data retrieval"));
        });
        return;
    }
    if (m_download)
        StatisticsHelper::logTimeEventStop(name() + QStringLiteral("Loading"));
    reloadProfile();
    updateTimeFrames();
    const QString loadedEvent = QStringLiteral("v_") + name() + QStringLiteral("Loaded");
    const qint32 timesLoaded = StatisticsHelperSwift::getCountOfEvent(Event::custom(loadedEvent));
    // The first time is when no loaded event was ever counted. The table reloads only when that
    // state flips.
    if (isFirstTime() != (timesLoaded == 0)) {
        setIsFirstTime(timesLoaded == 0);
        // The empty list's text depends on it.
        m_tableView->reloadData();
    }
    // On the very first load the change tiles are not written, so they keep whatever they show;
    // the counts are still computed and reported.
    const auto [total, started, recovered, lost] = updateCounts(timesLoaded != 0);
    reportContentLoaded(QVariantMap {{QStringLiteral("Total"), total},
                                     {QStringLiteral("New"), started},
                                     {QStringLiteral("Lost"), lost},
                                     {QStringLiteral("Recovered"), recovered}});
    // With no change to show, the All tile and its list are selected. Otherwise only updateChanges
    // decides whether updateCounts already selected a change tile.
    if (started != 0 || lost != 0 || recovered != 0) {
        StatisticsHelper::appSuccessfullyUsed();
        StatisticsHelper::setAppRatingEligibility(true);
    } else {
        selectFilter(Filter::all);
    }
    // The pop-ups wait until the loading screen is gone.
    hideLoadingScreenThen([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->showAfterLoadPopups();
    });
}

void RelationshipViewController::reloadProfile()
{
    // The screen holds a copy of the profile, and the download that just ended may have written new
    // follower and following counts for it: the All tile shows what is stored now.
    if (!profile())
        return;
    std::optional<Profile> stored;
    DatabaseHelper::readWithBlock(
        [&, rowId = profile()->rowId](StoreContext &context) { stored = Profile::fetch(context, rowId); });
    // A profile that can no longer be fetched leaves the copy held as it is.
    if (stored)
        setProfile(std::move(stored));
}

// A negative segment index counts as the first frame. Without frames, the current time is the
// start, so the counted window is empty.
QDateTime RelationshipViewController::selectedStart() const
{
    const int index
        = m_timeFrameSegmentControl ? std::max(0, m_timeFrameSegmentControl->selectedSegmentIndex()) : 0;
    if (index < m_timeFrames.size())
        return m_timeFrames.at(index).date;
    return platform::Scheduler::shared().now();
}

// Returns the total and the three changes since the selected start. A missing profile or stored
// count gives a total of 0, and a missing manager gives zero changes.
std::tuple<qint64, qint64, qint64, qint64> RelationshipViewController::updateCounts(bool updateChanges)
{
    loadViewIfNeeded();
    const QDateTime start = selectedStart();
    qint64 total = 0;
    if (profile()) {
        total = (direction() == RelationshipDirection::followers ? profile()->followerCount
                                                                 : profile()->followingCount)
                    .value_or(0);
    }
    qint64 started = 0;
    qint64 recovered = 0;
    qint64 lost = 0;
    if (RelationshipManager *manager = relationshipManager()) {
        // Both screens share the manager: its common predicate follows the direction of the last request.
        manager->setCurrentQueryType(direction());
        // Each change count uses a single filter value built from the start date and that filter.
        const auto count = [&](Filter filter) {
            return manager->getRelationshipsWithoutRefresh({makeRelationshipFilterValue(start, filter)},
                                                           std::nullopt, 0);
        };
        started = count(Filter::started);
        recovered = count(Filter::recovered);
        lost = count(Filter::lost);
    }
    m_allView->valueLabel()->setText(texts::totalText(total));
    if (updateChanges) {
        m_newView->valueLabel()->setText(texts::changeText(started, QLatin1Char('+')));
        m_recoveredView->valueLabel()->setText(texts::changeText(recovered, QLatin1Char('+')));
        m_lostView->valueLabel()->setText(texts::changeText(lost, QLatin1Char('-')));
        // Example: started 0, recovered 2, lost 3 gives a variation of -1 and selects the Lost
        // tile. New changes win over lost ones, and lost ones over recovered.
        if (started != 0 || recovered != 0 || lost != 0) {
            m_timeFrameSegmentControl->setHidden(false);
            m_allView->variationLabel()->setText(texts::variationText(started + recovered - lost));
            selectFilter(started > 0 ? Filter::started : lost > 0 ? Filter::lost : Filter::recovered);
        } else {
            m_allView->variationLabel()->setText(QString());
            // The list of all stays what it was, whatever the time frame: so does its heading. A list of
            // changes no longer matches the tiles' zeros, and loses its heading.
            if (m_mainFilter != Filter::all)
                m_titleLabel->setText(QString());
            m_tableView->reloadData();
        }
    }
    return {total, started, recovered, lost};
}

// Only the tile of the previous filter is reset. Filter::none leaves every tile unselected, and
// the list is always reloaded.
void RelationshipViewController::selectFilter(Filter filter)
{
    loadViewIfNeeded();
    if (m_mainFilter != Filter::none)
        tile(m_mainFilter)->setSelectedLook(false);
    m_mainFilter = filter;
    if (filter != Filter::none)
        tile(filter)->setSelectedLook(true);
    loadList(false);
}

void RelationshipViewController::applyFilter(uik::UIControl &sender)
{
    Filter filter = Filter::none;
    // A sender that matches no tile's button leaves the filter at none, which is both logged and
    // selected.
    for (const Filter each : {Filter::all, Filter::started, Filter::recovered, Filter::lost}) {
        if (tile(each)->button() == &sender)
            filter = each;
    }
    StatisticsHelperSwift::log(Event::custom(QStringLiteral("a_") + name() + QStringLiteral("Filter")), false,
                               QVariantMap {{QStringLiteral("Type"), relationshipFilterRawValue(filter)}});
    selectFilter(filter);
}

void RelationshipViewController::refreshListData()
{
    // The reload runs half a second after the pull, clears the selection and rechecks the login as
    // viewWillAppear does.
    m_refreshTimer.start(platform::seconds(0.5), [this] {
        StatisticsHelperSwift::log(Event::custom(QStringLiteral("a_") + name() + QStringLiteral("Refresh")));
        selectFilter(Filter::none);
        if (!topElementManager())
            return;
        topElementManager()->checkLoginWithCompletionHandler(
            [weak = weakSelf()](bool needsLogin, OptionalError error) {
                if (auto self = weak.lock())
                    self->loginCheckCompleted(needsLogin, std::move(error));
            });
    });
}

// The pop-ups and the word cloud.

void RelationshipViewController::showAfterLoadPopups()
{
    m_refreshControl->endRefreshing();
    // The pop-ups are shown only on the followers screen.
    if (direction() != RelationshipDirection::followers)
        return;
    if (isFirstTime()) {
        AlertViewControllerSwift::show(
            texts::localized(QStringLiteral("Relationships.FirstTimePopup.Text")),
            texts::localized(QStringLiteral("Relationships.FirstTimePopup.Title")), std::nullopt,
            std::nullopt, std::nullopt, {}, [weak = weakSelf()] {
                auto self = weak.lock();
                if (!self)
                    return;
                // A configuration given to the screen takes precedence over the shared one.
                const AppConfigSwift &config
                    = self->m_configuration ? *self->m_configuration : AppConfigSwift::shared();
                const double delay
                    = remote_number::seconds(
                          config.remoteParameterValue(AppConfigSwift::Parameter::automaticPopupDelay))
                          .value_or(0);
                // A missing, unreadable or zero delay means no word cloud promotion follows the
                // first-time pop-up.
                if (delay > 0)
                    self->m_promotionTimer.start(platform::seconds(delay), [self = weak] {
                        if (auto screen = self.lock())
                            screen->showWordCloudPromotion();
                    });
            });
        return;
    }
    // After the first time, only the first word cloud group's pop-up is offered, and only once it
    // is marked unviewed.
    if (m_wordCloudGroups.isEmpty())
        return;
    const WordCloudGroup &group = m_wordCloudGroups.first();
    if (!group.isViewed())
        group.showPopup([weak = weakSelf()] {
            if (auto self = weak.lock())
                self->openWordCloud();
        });
}

void RelationshipViewController::showWordCloudPromotion()
{
    AlertViewControllerSwift::show(texts::localized(QStringLiteral("WordCloud.PromoPopup.Text")),
                                   texts::localized(QStringLiteral("WordCloud.PromoPopup.Title")),
                                   std::nullopt, std::nullopt, std::nullopt, {}, [weak = weakSelf()] {
                                       if (auto self = weak.lock())
                                           self->openWordCloud();
                                   });
}

void RelationshipViewController::installWordCloudButton()
{
    // The button exists only when the first group defines one.
    if (m_wordCloudGroups.isEmpty() || !m_wordCloudGroups.first().button)
        return;
    const ContentButton &content = *m_wordCloudGroups.first().button;
    StyledButton *button = AppUI::makeOverlayButton(
        content.title, content.backgroundColor.value_or(AppUI::color(AppUI::PaletteColor::primary)));
    if (content.titleColor)
        button->setTitleColor(*content.titleColor);
    if (content.image)
        button->setImage(uik::UIImage(*content.image));
    button->addAction(
        uik::UIControl::touchUpInside,
        [this](uik::UIControl &) {
            StatisticsHelperSwift::log(
                Event::custom(QStringLiteral("a_") + name() + QStringLiteral("WordCloudButton")));
            openWordCloud();
        },
        std::weak_ptr<const void>(weakSelf()));
    m_wordCloudButton = button;
    addOverlayButton(button);
    // The list scrolls its last row clear of the floating button, whose counts it would otherwise cover.
    uik::EdgeInsets inset = m_tableView->contentInset();
    // The bottom inset is the button's height plus a margin on each side.
    inset.bottom = button->frame().height() + 2 * feature_screen::OverlayButtons::margin;
    m_tableView->setContentInset(inset);
}

void RelationshipViewController::openWordCloud()
{
    // A handler given to the screen wins. Otherwise the word cloud opens only inside the app's tab
    // bar, and elsewhere the call does nothing.
    if (m_openWordCloud) {
        m_openWordCloud();
        return;
    }
    if (feature_screen::isInAppTabBar(*this))
        TabBarController::showFeature(AppFeature::wordCloud);
}

} // namespace velmorant
