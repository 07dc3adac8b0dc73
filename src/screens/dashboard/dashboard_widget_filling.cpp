// How the dashboard fills each widget's card from the dashboard manager's figures.

#include "core/images/image_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "dashboard_layout.h"
#include "dashboard_number_format.h"
#include "dashboard_score_meter_cell.h"
#include "dashboard_view_controller.h"
#include "dashboard_widget_texts.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/string_format.h"
#include "screens/best_time/best_time_model.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/model/attachment.h"
#include "social/model/database_helper.h"
#include "social/profiles/profile_operations.h"
#include "social/rankings/dashboard_manager.h"

#include <QPointer>

namespace velmorant {

namespace uik = platform::uik;
using platform::OptionalError;

namespace {

// The platform number that switches texts to their "_TWITTER" variants and, in the engagement
// card, shows the shares box.
constexpr int twitterPlatform = 3;
const QColor MediaBorderColor(97, 180, 224);

QString text(const QString &key)
{
    return Utils::getLocalizedString(key);
}

/// The key, with "_TWITTER" after it for the Twitter platform.
QString platformText(const QString &key, int platform)
{
    // For example, "DASHBOARD_CONTENT_ITEMS_TITLE" is looked up as
    // "DASHBOARD_CONTENT_ITEMS_TITLE_TWITTER" when `platform` is 3, and as itself otherwise.
    return text(platform == twitterPlatform ? key + QStringLiteral("_TWITTER") : key);
}

/// Midnight at the start of the day `days` days before today.
QDateTime daysAgo(int days)
{
    return Utils::dateByAddingDays(-days, platform::Scheduler::shared().now());
}

// Fills one column of a period card. When the period brought no change, the period texts leave
// both variation texts empty, so those labels are set to empty text.
void showPeriod(const DashboardFigureColumn &column, const dashboard_widgets::PeriodTexts &texts)
{
    column.titleLabel->setText(text(QStringLiteral("DASHBOARD_WIDGET_TOTAL_TEXT")));
    column.label->setText(texts.value);
    column.variationLabel->setText(texts.variation);
    column.variationTitleLabel->setText(texts.variationTitle);
}

// Unhides the box before filling it, because the engagement card hides the boxes a platform has no
// figures for.
void showMeasure(const DashboardMeasureBox &box, const QString &title, const QString &averageTitle,
                 const dashboard_widgets::MeasureTexts &texts)
{
    box.view->setHidden(false);
    box.titleLabel->setText(title);
    box.label->setText(texts.value);
    box.variationLabel->setText(texts.variation);
    box.averageTitleLabel->setText(averageTitle);
    box.averageLabel->setText(texts.average);
    box.averageVariationLabel->setText(texts.averageVariation);
}

/// The address of the picture a top media item shows: a photo's own, a video's still picture.
std::optional<QString> pictureAddressOf(const ContentItem &item)
{
    // Stays empty when the item has no picture. The attachment is read inside a database read
    // block, and only its address leaves that block.
    std::optional<QString> address;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        if (const std::optional<Attachment> picture = item.picture(context))
            address = picture->url;
    });
    return address;
}

} // namespace

uik::UICollectionViewCell *DashboardViewController::widgetCell(uik::UICollectionView &view, qint64 row)
{
    // Each widget name gets its own reuse identifier, so a row's cell is found again by the widget
    // it shows.
    const QString widget = m_dashboardElements.value(row);
    const QString identifier = DashboardCollectionViewCell::ReusePrefix + widget;
    // A cell already built for this widget is returned as it is, without being filled again.
    if (DashboardCollectionViewCell *kept = m_dashboardCells.value(identifier))
        return kept;
    // A failed dequeue, or a cell that is not a dashboard cell, answers null.
    auto *cell = qobject_cast<DashboardCollectionViewCell *>(view.dequeueReusableCell(identifier));
    if (!cell)
        return nullptr;
    fillWidget(*cell);
    cell->setIndex(quint64(row));
    // The background stretches its middle and keeps 8-point borders. Without the named image the
    // background view shows nothing.
    auto *background = new uik::UIImageView();
    if (const std::optional<uik::UIImage> image = uik::UIImage::named(QStringLiteral("UserDetailTextBg")))
        background->setImage(image->resizableImage(uik::EdgeInsets {8, 8, 8, 8}));
    cell->setBackgroundView(background);
    // Cached under its identifier, so later calls for the same widget skip both dequeuing and
    // filling.
    m_dashboardCells.insert(identifier, cell);
    return cell;
}

void DashboardViewController::fillWidget(DashboardCollectionViewCell &cell)
{
    // The first class the cell casts to chooses the filler. A cell of none of these classes is
    // left as dequeued.
    if (auto *meter = qobject_cast<DashboardCollectionViewCellScoreMeter *>(&cell))
        fillScoreMeter(*meter);
    else if (auto *score = qobject_cast<DashboardCollectionViewCellScore *>(&cell))
        fillScore(*score);
    else if (auto *comparison = qobject_cast<DashboardCollectionViewCellUserComparison *>(&cell))
        fillUserComparison(*comparison);
    else if (auto *followers = qobject_cast<DashboardCollectionViewCellFollowers *>(&cell))
        fillFollowers(*followers);
    else if (auto *media = qobject_cast<DashboardCollectionViewCellTopContentItems *>(&cell))
        fillTopContentItems(*media);
    else if (auto *posts = qobject_cast<DashboardCollectionViewCellContentItems *>(&cell))
        fillContentItems(*posts);
    else if (auto *engagement = qobject_cast<DashboardCollectionViewCellEngagement *>(&cell))
        fillEngagement(*engagement);
    else if (auto *bestTime = qobject_cast<DashboardCollectionViewCellBestTimeToPost *>(&cell))
        fillBestTimeToPost(*bestTime);
    else if (auto *hashtags = qobject_cast<DashboardCollectionViewCellHashtags *>(&cell))
        fillHashtags(*hashtags);
}

void DashboardViewController::fillScoreMeter(DashboardCollectionViewCellScoreMeter &cell)
{
    cell.setTitle(text(QStringLiteral("DASHBOARD_SCORE_METER_TITLE")));
    cell.scoreMeterMinLabel()->setText(text(QStringLiteral("DASHBOARD_SCORE_METER_MIN")));
    cell.scoreMeterMaxLabel()->setText(text(QStringLiteral("DASHBOARD_SCORE_METER_MAX")));
    // The picture is asked for only when there is an own profile. The score below is animated
    // either way, without waiting for the picture.
    if (const std::optional<Profile> own = profile()) {
        const QSizeF size = cell.profilePictureImageView()->frame().size();
        ProfileOperations::getPictureWithPlatform(
            *own, platform(), size,
            [picture = QPointer<uik::UIImageView>(cell.profilePictureImageView()), size, source = name(),
             weak = weakSelf(),
             rebuild = m_rebuild](std::optional<platform::Image> image, OptionalError error) {
                // A failed download is logged even when the answer is then dropped.
                if (error)
                    StatisticsHelperSwift::logError(error, source, QStringLiteral("Profile picture download"),
                                                    true);
                auto self = weak.lock();
                // The answer is dropped when the controller is gone, the widgets were rebuilt
                // since (`m_rebuild` changed), the image view was destroyed, or no image came.
                if (!self || self->m_rebuild != rebuild || !picture || !image)
                    return;
                // Cropped to the size the view had when the download was asked for, then rounded
                // on white.
                const platform::Image cropped = ImageHelper::scaleAndCrop(*image, size, true);
                picture->setImage(uik::UIImage(ImageHelper::roundImage(cropped, 0, Qt::white)));
            });
    }
    cell.animateScore(manager().normalizedSocialScore(), m_popularityStrings);
}

void DashboardViewController::fillScore(DashboardCollectionViewCellScore &cell)
{
    cell.setTitle(text(QStringLiteral("DASHBOARD_SCORE_TITLE")));
    cell.scoreLabel()->setText(QString::number(manager().socialScore()));
    showSocialScoreChartWithView(*cell.chart());
}

void DashboardViewController::fillUserComparison(DashboardCollectionViewCellUserComparison &cell)
{
    cell.setTitle(platform::formatLocalized(text(QStringLiteral("DASHBOARD_USER_COMPARISON_TITLE")), {30}));
    // Clamped before both the text and the chart use it. The text gets the value times 100, so
    // 0.02 becomes 0.05 and is written from 5.
    const double value = dashboard_widgets::clampedComparison(manager().comparisonValue());
    cell.comparisonLabel()->setText(
        dashboard_format::formatNumber(text(QStringLiteral("DASHBOARD_USER_COMPARISON_TEXT")), value * 100));
    showSocialScoreComparisonChartWithView(*cell.chart(), value);
}

void DashboardViewController::fillFollowers(DashboardCollectionViewCellFollowers &cell)
{
    DashboardManager &figures = manager();
    // Counts now (no date) and at 7 and 30 days ago. followersTexts uses them to pick the week or
    // the month, and the chart then covers the same `texts.days`.
    const dashboard_widgets::FollowerCounts counts {figures.getFollowerCountWithDate(std::nullopt),
                                                    figures.getFollowerCountWithDate(daysAgo(7)),
                                                    figures.getFollowerCountWithDate(daysAgo(30))};
    const dashboard_widgets::PeriodTexts texts
        = dashboard_widgets::followersTexts(counts, text(QStringLiteral("DASHBOARD_WIDGET_VARIATION_TEXT")));
    cell.setTitle(text(QStringLiteral("DASHBOARD_FOLLOWERS_TITLE")));
    showPeriod(DashboardFigureColumn {cell.followersView(), cell.followersTitleLabel(), cell.followersLabel(),
                                      cell.followersVariationLabel(), cell.followersVariationTitleLabel()},
               texts);
    const QString followers = QStringLiteral("Followers");
    // The detail action is set only when the tab bar can show the Followers feature; otherwise
    // none is set.
    if (TabBarController::canShowFeature(followers))
        cell.setDetailBlock([followers] { TabBarController::showFeature(followers); });
    showFollowersChartWithView(*cell.chart(), texts.days);
}

void DashboardViewController::fillTopContentItems(DashboardCollectionViewCellTopContentItems &cell)
{
    cell.setTitle(platformText(QStringLiteral("DASHBOARD_TOP_CONTENT_ITEMS_TITLE"), platform()));
    // Unlike the followers card, this detail opens the "Lunderwick" feature without asking the tab
    // bar first.
    cell.setDetailBlock([] { TabBarController::showFeature(QStringLiteral("Lunderwick")); });
    uik::UICollectionView *media = cell.mediaCollectionView();
    media->registerCell(MediaCollectionViewCell::ReuseIdentifier,
                        [](const QString &) { return new MediaCollectionViewCell(); });
    auto self = shared_from_this();
    // Aliasing shared pointers: they share ownership of the controller while pointing at its
    // data-source and delegate interfaces. The inner collection view therefore keeps the
    // controller alive for as long as it holds them.
    media->setDataSource(std::shared_ptr<uik::UICollectionViewDataSource>(self, this));
    media->setDelegate(std::shared_ptr<uik::UICollectionViewDelegate>(self, this));
    // The reload asks the controller, now the data source, for the media items.
    media->reloadData();
}

void DashboardViewController::fillContentItems(DashboardCollectionViewCellContentItems &cell)
{
    DashboardManager &figures = manager();
    // The same three dates as the followers card; contentItemsTexts picks the week or the month
    // from them.
    const dashboard_widgets::PostCounts counts {figures.getContentItemCountWithDate(std::nullopt),
                                                figures.getContentItemCountWithDate(daysAgo(7)),
                                                figures.getContentItemCountWithDate(daysAgo(30))};
    const dashboard_widgets::PeriodTexts texts = dashboard_widgets::contentItemsTexts(
        counts, text(QStringLiteral("DASHBOARD_WIDGET_VARIATION_TEXT")));
    cell.setTitle(platformText(QStringLiteral("DASHBOARD_CONTENT_ITEMS_TITLE"), platform()));
    showPeriod(DashboardFigureColumn {cell.contentItemsView(), cell.contentItemsTitleLabel(),
                                      cell.contentItemsLabel(), cell.contentItemsVariationLabel(),
                                      cell.contentItemsVariationTitleLabel()},
               texts);
    showContentItemsChartWithView(*cell.chart(), texts.days);
}

void DashboardViewController::fillEngagement(DashboardCollectionViewCellEngagement &cell)
{
    using dashboard_widgets::Measure;
    DashboardManager &figures = manager();
    // The week is tried first. When its stats earned fewer than 7 likes, engagementDays answers 30
    // and the stats are read again from 30 days ago.
    int days = 7;
    QDateTime start = daysAgo(days);
    EngagementStats current = figures.getEngagementStatsFromDate(start, std::nullopt);
    if (dashboard_widgets::engagementDays(current) != days) {
        days = dashboard_widgets::engagementDays(current);
        start = daysAgo(days);
        current = figures.getEngagementStatsFromDate(start, std::nullopt);
    }
    // The previous period has the same length and ends where the current one begins: with 30 days
    // it runs from 60 to 30 days ago.
    const EngagementStats previous
        = figures.getEngagementStatsFromDate(Utils::dateByAddingDays(-days, start), start);

    const int shown = platform();
    cell.setTitle(platform::formatLocalized(text(QStringLiteral("DASHBOARD_ENGAGEMENT_TITLE")), {days}));
    const QString averageTitle = platformText(QStringLiteral("DASHBOARD_ENGAGEMENT_AVERAGE_TEXT"), shown);
    showMeasure(cell.likes(), text(QStringLiteral("DASHBOARD_ENGAGEMENT_LIKES_TEXT")), averageTitle,
                dashboard_widgets::measureTexts(current, previous, Measure::likes));
    // Comments show only for platforms 1 and 2, shares only for 1 and 3; any box not shown is
    // hidden.
    if (shown == 1 || shown == 2)
        showMeasure(cell.comments(), text(QStringLiteral("DASHBOARD_ENGAGEMENT_COMMENTS_TEXT")), averageTitle,
                    dashboard_widgets::measureTexts(current, previous, Measure::comments));
    else
        cell.commentsView()->setHidden(true);
    if (shown == 1 || shown == twitterPlatform)
        showMeasure(cell.shares(), platformText(QStringLiteral("DASHBOARD_ENGAGEMENT_SHARES_TEXT"), shown),
                    averageTitle, dashboard_widgets::measureTexts(current, previous, Measure::shares));
    else
        cell.sharesView()->setHidden(true);
    // Boxes were shown or hidden, so the cell is asked to lay out again.
    cell.setNeedsLayout();
    showEngagementChartWithView(*cell.chart(), days);
}

void DashboardViewController::fillBestTimeToPost(DashboardCollectionViewCellBestTimeToPost &cell)
{
    cell.setTitle(platformText(QStringLiteral("DASHBOARD_BEST_TIME_TO_POST_TITLE"), platform()));
    cell.setDetailBlock([] { TabBarController::showFeature(QStringLiteral("BestTimeToPost")); });
    // A new model on each fill. It replaces any earlier one in `m_bestTimeModel`, and its own
    // completion also holds it.
    auto model = std::make_shared<BestTimeModel>();
    model->setPlatform(platform());
    m_bestTimeModel = model;
    model->loadDataWithCompletionHandler([weak = weakSelf(), rebuild = m_rebuild, source = name(),
                                          card = QPointer<DashboardCollectionViewCellBestTimeToPost>(&cell),
                                          model](OptionalError error) {
        // On a failed load the card keeps whatever it showed before.
        if (error) {
            StatisticsHelperSwift::logError(error, source,
                                            QStringLiteral("Remote database best time data retrieval"), true);
            return;
        }
        // The statistics may come after the widgets were built anew: the new building asked for its own.
        auto self = weak.lock();
        if (!self || self->m_rebuild != rebuild || !card)
            return;
        // Text, legend and chart all come from the model that just loaded. The card may also have
        // been destroyed by now, which its QPointer shows as null.
        card->textLabel()->setText(model->getBestHourText());
        model->setupLegend(*card->legend());
        model->setupChart(*card->chart());
    });
}

void DashboardViewController::fillHashtags(DashboardCollectionViewCellHashtags &cell)
{
    cell.setTitle(text(QStringLiteral("DASHBOARD_HASHTAGS_TITLE")));
    // The block holds the controller weakly, so the segue runs only while the controller still
    // exists.
    cell.setDetailBlock([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->performSegue(QStringLiteral("showTags"));
    });
    showHashtagsChartWithView(*cell.chart());
}

uik::UICollectionViewCell *DashboardViewController::mediaCell(uik::UICollectionView &view, qint64 row)
{
    auto *cell = qobject_cast<MediaCollectionViewCell *>(
        view.dequeueReusableCell(MediaCollectionViewCell::ReuseIdentifier));
    if (!cell)
        return nullptr;
    // The index lets a late download tell whether the cell still shows this row.
    cell->setIndex(quint64(row));
    // Rows beyond the loaded elements, and items without a picture, get no address.
    const std::optional<QString> address = row < m_lunderwickElements.size()
        ? pictureAddressOf(m_lunderwickElements.at(row).contentItem)
        : std::nullopt;
    if (!address) {
        // A reused cell's picture request is reset, and the cell is returned without a download.
        cell->pictureRequest()->reset();
        return cell;
    }
    // Two points under the layout's media side: a side of 80 downloads a 78 by 78 picture.
    const qreal side = dashboard_layout::mediaSide(view.bounds().width()) - 2;
    cell->pictureRequest()->load(
        ImageHelper::sizedDownload(*address, QSizeF(side, side), true, true),
        [cell = QPointer<MediaCollectionViewCell>(cell), row, source = name(), weak = weakSelf(),
         rebuild = m_rebuild](std::optional<platform::Image> image, OptionalError error) {
            if (error)
                StatisticsHelperSwift::logError(error, source, QStringLiteral("Media images download"), true);
            // The cell may show another row, or the widgets have been built anew, by now.
            auto self = weak.lock();
            // Besides the checks the comment names, a missing image leaves the cell as it is.
            if (!self || self->m_rebuild != rebuild || !cell || cell->index() != quint64(row) || !image)
                return;
            cell->showPicture(uik::UIImage(*image));
        });
    return cell;
}

} // namespace velmorant
