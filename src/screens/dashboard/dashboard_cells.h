#pragma once

#include "core/images/picture_request.h"
#include "dashboard_collection_view_cell.h"
#include "platform/charts/chart_view.h"
#include "platform/qtuikit/grid_view.h"

namespace velmorant {

using DashboardChartView = platform::uik::ChartView;
using DashboardGridView = platform::uik::GridView;

/// A count with its change over a period: the total's title and value over the change and its title.
struct DashboardFigureColumn
{
    platform::uik::UIView *view;
    platform::uik::UILabel *titleLabel;
    platform::uik::UILabel *label;
    platform::uik::UILabel *variationLabel;
    platform::uik::UILabel *variationTitleLabel;

    static DashboardFigureColumn make(platform::uik::UIView &parent);
    void layout(const QRectF &frame) const;
};

/// The widgets whose content is a column of figures beside a chart.
class DashboardColumnChartCell : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    explicit DashboardColumnChartCell(const QString &reuseIdentifier);
    DashboardChartView *chart() const { return m_chart; }

protected:
    void layoutContent(const QRectF &area) override;
    DashboardFigureColumn m_column;

private:
    DashboardChartView *m_chart;
};

class DashboardCollectionViewCellScore final : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellScore();
    platform::uik::UILabel *scoreTitleLabel() const { return m_scoreTitleLabel; }
    platform::uik::UILabel *scoreLabel() const { return m_scoreLabel; }
    DashboardChartView *chart() const { return m_chart; }

protected:
    void layoutContent(const QRectF &area) override;

private:
    platform::uik::UILabel *m_scoreTitleLabel;
    platform::uik::UILabel *m_scoreLabel;
    DashboardChartView *m_chart;
};

class DashboardCollectionViewCellUserComparison final : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellUserComparison();
    platform::uik::UILabel *comparisonLabel() const { return m_comparisonLabel; }
    DashboardChartView *chart() const { return m_chart; }

protected:
    void layoutContent(const QRectF &area) override;

private:
    platform::uik::UILabel *m_comparisonLabel;
    DashboardChartView *m_chart;
};

class DashboardCollectionViewCellFollowers final : public DashboardColumnChartCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellFollowers();
    platform::uik::UIView *followersView() const { return m_column.view; }
    platform::uik::UILabel *followersTitleLabel() const { return m_column.titleLabel; }
    platform::uik::UILabel *followersLabel() const { return m_column.label; }
    platform::uik::UILabel *followersVariationLabel() const { return m_column.variationLabel; }
    platform::uik::UILabel *followersVariationTitleLabel() const { return m_column.variationTitleLabel; }
};

class DashboardCollectionViewCellContentItems final : public DashboardColumnChartCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellContentItems();
    platform::uik::UIView *contentItemsView() const { return m_column.view; }
    platform::uik::UILabel *contentItemsTitleLabel() const { return m_column.titleLabel; }
    platform::uik::UILabel *contentItemsLabel() const { return m_column.label; }
    platform::uik::UILabel *contentItemsVariationLabel() const { return m_column.variationLabel; }
    platform::uik::UILabel *contentItemsVariationTitleLabel() const { return m_column.variationTitleLabel; }
};

/// One engagement measure's box: its title, sum and change, then the mean per post and its change.
struct DashboardMeasureBox
{
    platform::uik::UIView *view;
    platform::uik::UILabel *titleLabel;
    platform::uik::UILabel *label;
    platform::uik::UILabel *variationLabel;
    platform::uik::UILabel *averageTitleLabel;
    platform::uik::UILabel *averageLabel;
    platform::uik::UILabel *averageVariationLabel;

    static DashboardMeasureBox make(platform::uik::UIView &parent);
    void layout(const QRectF &frame) const;
};

class DashboardCollectionViewCellEngagement final : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellEngagement();
    const DashboardMeasureBox &likes() const { return m_likes; }
    const DashboardMeasureBox &comments() const { return m_comments; }
    const DashboardMeasureBox &shares() const { return m_shares; }
    platform::uik::UIView *likesView() const { return m_likes.view; }
    platform::uik::UIView *commentsView() const { return m_comments.view; }
    platform::uik::UIView *sharesView() const { return m_shares.view; }
    DashboardChartView *chart() const { return m_chart; }

protected:
    void layoutContent(const QRectF &area) override;

private:
    DashboardMeasureBox m_likes;
    DashboardMeasureBox m_comments;
    DashboardMeasureBox m_shares;
    DashboardChartView *m_chart;
};

class DashboardCollectionViewCellHashtags final : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellHashtags();
    DashboardChartView *chart() const { return m_chart; }

protected:
    void layoutContent(const QRectF &area) override;

private:
    DashboardChartView *m_chart;
};

class DashboardCollectionViewCellTopContentItems final : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    /// Between the media squares.
    static constexpr qreal mediaSpacing = 8;

    DashboardCollectionViewCellTopContentItems();
    platform::uik::UICollectionView *mediaCollectionView() const { return m_mediaCollectionView; }

protected:
    void layoutContent(const QRectF &area) override;

private:
    platform::uik::UICollectionView *m_mediaCollectionView;
};

class DashboardCollectionViewCellBestTimeToPost final : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellBestTimeToPost();
    platform::uik::UILabel *textLabel() const { return m_textLabel; }
    DashboardGridView *legend() const { return m_legend; }
    DashboardGridView *chart() const { return m_chart; }

protected:
    void layoutContent(const QRectF &area) override;

private:
    platform::uik::UILabel *m_textLabel;
    DashboardGridView *m_legend;
    DashboardGridView *m_chart;
};

/// One top media item of the top-media widget: its picture, framed once it has come, and the row it was
/// filled for.
class MediaCollectionViewCell final : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("MediaCollectionViewCell");

    MediaCollectionViewCell();
    platform::uik::UIImageView *imageView() const { return m_imageView; }
    quint64 index() const { return m_index; }
    void setIndex(quint64 index) { m_index = index; }
    /// Puts the picture in place with its 1-pt frame just outside it; none empties it.
    void showPicture(std::optional<platform::uik::UIImage> picture);
    /// The load of the picture, asked for again when the cell is drawn after its download was cancelled;
    /// the next picture asked for replaces it.
    PictureRequest *pictureRequest() const { return m_pictureRequest; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    platform::uik::UIImageView *m_imageView;
    std::shared_ptr<platform::uik::CALayer> m_border;
    PictureRequest *m_pictureRequest;
    quint64 m_index = 0;
};

/// A new card for the widget id: its own class for the nine widgets, the bare card for any other id.
DashboardCollectionViewCell *makeDashboardCell(const QString &widget);

} // namespace velmorant
