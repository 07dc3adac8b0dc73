/*
 * Builds the dashboard's cards. Each card class creates its labels, charts or grids in its content
 * view when constructed and places them in layoutContent, inside the area it is given. Two shared
 * pieces, the figure column and the measure box, are plain structs of raw view pointers owned by
 * their parent view: make builds one and layout places it. makeDashboardCell maps a widget id to a
 * card class and falls back to a bare card whose reuse identifier is the prefix plus the id.
 * MediaCollectionViewCell is a separate collection cell that shows one picture inside a border
 * layer.
 */
#include "dashboard_cells.h"

#include "dashboard_score_meter_cell.h"
#include "platform/qtuikit/ca_layer.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {

QString identifier(const char *widget)
{
    // For example, "Followers" yields the reuse prefix followed by "Followers". This is the same
    // form the fallback in makeDashboardCell builds, so identifiers agree for known and unknown
    // widgets.
    return DashboardCollectionViewCell::ReusePrefix + QLatin1String(widget);
}

uik::UILabel *textLabel(qreal size, bool bold)
{
    return dashboard_cell_parts::label(size, bold);
}

uik::UILabel *valueLabel(qreal size)
{
    // Value labels are always bold and drawn in the highlighted text colour.
    uik::UILabel *result = textLabel(size, true);
    result->setTextColor(AppUI::textHighlightedColor());
    return result;
}

/// A view that shows without taking taps: a tap on it is a tap on its card.
template<typename View> View *shownIn(uik::UIView &parent, View *view)
{
    // Only views added through here lose user interaction; labels added straight to the content
    // view keep the default.
    view->setUserInteractionEnabled(false);
    parent.addSubview(view);
    return view;
}

DashboardChartView *chartIn(uik::UIView &parent)
{
    return shownIn(parent, new DashboardChartView());
}

// The width of the column of figures beside a chart.
constexpr qreal columnWidth = 96;

} // namespace

// Figures beside a chart.

DashboardFigureColumn DashboardFigureColumn::make(uik::UIView &parent)
{
    // The brace order must follow the field order: view, an 11-pt title, a 26-pt value, a 15-pt
    // bold change and an 11-pt change title.
    DashboardFigureColumn column {new uik::UIView(), textLabel(11, false), valueLabel(26),
                                  textLabel(15, true), textLabel(11, false)};
    for (uik::UIView *each :
         {static_cast<uik::UIView *>(column.titleLabel), static_cast<uik::UIView *>(column.label),
          static_cast<uik::UIView *>(column.variationLabel),
          static_cast<uik::UIView *>(column.variationTitleLabel)})
        column.view->addSubview(each);
    parent.addSubview(column.view);
    return column;
}

void DashboardFigureColumn::layout(const QRectF &frame) const
{
    // Label frames are relative to the column's own view.
    view->setFrame(frame);
    const qreal width = frame.width();
    // The labels stack as title 4–18, value 20–52, change 64–84 and change title 86–100, so a
    // column needs a frame at least 100 pt high.
    titleLabel->setFrame(QRectF(0, 4, width, 14));
    label->setFrame(QRectF(0, 20, width, 32));
    variationLabel->setFrame(QRectF(0, 64, width, 20));
    variationTitleLabel->setFrame(QRectF(0, 86, width, 14));
}

// The column is built before the chart because it is declared first. That puts the chart last
// among the content view's subviews.
DashboardColumnChartCell::DashboardColumnChartCell(const QString &reuseIdentifier)
    : DashboardCollectionViewCell(reuseIdentifier)
    , m_column(DashboardFigureColumn::make(*contentView()))
    , m_chart(chartIn(*contentView()))
{
}

void DashboardColumnChartCell::layoutContent(const QRectF &area)
{
    // The column is fixed at 96 pt on the left, and the chart takes the rest past the margin. For
    // a 300-pt area the chart is 204 pt wide minus the margin.
    m_column.layout(QRectF(area.topLeft(), QSizeF(columnWidth, area.height())));
    m_chart->setFrame(area.adjusted(columnWidth + margin, 0, 0, 0));
}

DashboardCollectionViewCellFollowers::DashboardCollectionViewCellFollowers()
    : DashboardColumnChartCell(identifier("Followers"))
{
}

DashboardCollectionViewCellContentItems::DashboardCollectionViewCellContentItems()
    : DashboardColumnChartCell(identifier("ContentItems"))
{
}

// Social score.

DashboardCollectionViewCellScore::DashboardCollectionViewCellScore()
    : DashboardCollectionViewCell(identifier("Score"))
    , m_scoreTitleLabel(textLabel(11, false))
    , m_scoreLabel(valueLabel(30))
{
    contentView()->addSubview(m_scoreTitleLabel);
    contentView()->addSubview(m_scoreLabel);
    m_chart = chartIn(*contentView());
}

void DashboardCollectionViewCellScore::layoutContent(const QRectF &area)
{
    // The title and score are stacked in the same 96-pt left column used by the figure cards.
    m_scoreTitleLabel->setFrame(QRectF(area.left(), area.top() + 4, columnWidth, 14));
    m_scoreLabel->setFrame(QRectF(area.left(), area.top() + 20, columnWidth, 36));
    m_chart->setFrame(area.adjusted(columnWidth + margin, 0, 0, 0));
}

// Standing among all users.

DashboardCollectionViewCellUserComparison::DashboardCollectionViewCellUserComparison()
    : DashboardCollectionViewCell(identifier("UserComparison"))
    , m_comparisonLabel(textLabel(14, false))
{
    // At most three lines, with the font kept at its size instead of shrinking to fit.
    m_comparisonLabel->setNumberOfLines(3);
    m_comparisonLabel->setAdjustsFontSizeToFitWidth(false);
    contentView()->addSubview(m_comparisonLabel);
    m_chart = chartIn(*contentView());
}

void DashboardCollectionViewCellUserComparison::layoutContent(const QRectF &area)
{
    // The text takes 45% of the width. For a 300-pt area that is 135 pt, leaving 165 pt minus the
    // margin for the chart.
    const qreal textWidth = area.width() * 0.45;
    m_comparisonLabel->setFrame(QRectF(area.topLeft(), QSizeF(textWidth, area.height())));
    m_chart->setFrame(area.adjusted(textWidth + margin, 0, 0, 0));
}

// Engagement.

DashboardMeasureBox DashboardMeasureBox::make(uik::UIView &parent)
{
    // The brace order must follow the field order of DashboardMeasureBox.
    DashboardMeasureBox box {new uik::UIView(),   textLabel(11, true),  valueLabel(22),
                             textLabel(12, true), textLabel(10, false), textLabel(14, true),
                             textLabel(11, true)};
    for (uik::UILabel *each : {box.titleLabel, box.label, box.variationLabel, box.averageTitleLabel,
                               box.averageLabel, box.averageVariationLabel})
        box.view->addSubview(each);
    parent.addSubview(box.view);
    return box;
}

void DashboardMeasureBox::layout(const QRectF &frame) const
{
    view->setFrame(frame);
    // The sum and the mean sit in the left half and their changes in the right half, which is 4 pt
    // narrower. Everything fits in the 84-pt box height used by the engagement card.
    const qreal half = frame.width() / 2;
    titleLabel->setFrame(QRectF(0, 0, frame.width(), 14));
    label->setFrame(QRectF(0, 16, half, 28));
    variationLabel->setFrame(QRectF(half, 22, half - 4, 18));
    averageTitleLabel->setFrame(QRectF(0, 48, frame.width(), 12));
    averageLabel->setFrame(QRectF(0, 62, half, 18));
    averageVariationLabel->setFrame(QRectF(half, 62, half - 4, 18));
}

DashboardCollectionViewCellEngagement::DashboardCollectionViewCellEngagement()
    : DashboardCollectionViewCell(identifier("Engagement"))
    , m_likes(DashboardMeasureBox::make(*contentView()))
    , m_comments(DashboardMeasureBox::make(*contentView()))
    , m_shares(DashboardMeasureBox::make(*contentView()))
    , m_chart(chartIn(*contentView()))
{
}

void DashboardCollectionViewCellEngagement::layoutContent(const QRectF &area)
{
    // The measures shown share the row above the chart.
    std::vector<const DashboardMeasureBox *> shown;
    // Hidden boxes are skipped and keep their old frames. For example, with shares hidden in a
    // 300-pt area, likes and comments are each 146 pt wide, at x offsets 0 and 150.
    for (const DashboardMeasureBox *box : {&m_likes, &m_comments, &m_shares})
        if (!box->view->isHidden())
            shown.push_back(box);
    constexpr qreal boxHeight = 84;
    // When all three boxes are hidden, the width is 0 and the loop places nothing.
    const qreal boxWidth = shown.empty() ? 0 : area.width() / qreal(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->layout(QRectF(area.left() + qreal(i) * boxWidth, area.top(), boxWidth - 4, boxHeight));
    // The chart always starts below the box row, even when no box is shown.
    m_chart->setFrame(area.adjusted(0, boxHeight + margin, 0, 0));
}

// Hashtags.

DashboardCollectionViewCellHashtags::DashboardCollectionViewCellHashtags()
    : DashboardCollectionViewCell(identifier("Hashtags"))
    , m_chart(chartIn(*contentView()))
{
}

void DashboardCollectionViewCellHashtags::layoutContent(const QRectF &area)
{
    m_chart->setFrame(area);
}

// Top media.

DashboardCollectionViewCellTopContentItems::DashboardCollectionViewCellTopContentItems()
    : DashboardCollectionViewCell(identifier("TopContentItems"))
{
    // The media squares scroll sideways in one row, mediaSpacing apart.
    uik::UICollectionViewFlowLayout layout;
    layout.scrollDirection = uik::UICollectionViewFlowLayout::ScrollDirection::horizontal;
    layout.minimumLineSpacing = mediaSpacing;
    layout.minimumInteritemSpacing = 0;
    // Created with an empty frame; layoutContent gives it the whole area.
    m_mediaCollectionView = new uik::UICollectionView(QRectF(), layout);
    m_mediaCollectionView->setBackgroundColor(Qt::transparent);
    m_mediaCollectionView->setAllowsSelection(false);
    shownIn(*contentView(), m_mediaCollectionView);
}

void DashboardCollectionViewCellTopContentItems::layoutContent(const QRectF &area)
{
    m_mediaCollectionView->setFrame(area);
}

// Best time to post.

DashboardCollectionViewCellBestTimeToPost::DashboardCollectionViewCellBestTimeToPost()
    : DashboardCollectionViewCell(identifier("BestTimeToPost"))
    , m_textLabel(dashboard_cell_parts::label(13, false))
{
    m_textLabel->setNumberOfLines(2);
    m_textLabel->setAdjustsFontSizeToFitWidth(false);
    contentView()->addSubview(m_textLabel);
    m_legend = shownIn(*contentView(), new DashboardGridView());
    m_chart = shownIn(*contentView(), new DashboardGridView());
}

void DashboardCollectionViewCellBestTimeToPost::layoutContent(const QRectF &area)
{
    // The two-line text is 34 pt high, the legend sits 38 pt down and is 22 pt high, and the chart
    // fills everything from 64 pt down.
    m_textLabel->setFrame(QRectF(area.topLeft(), QSizeF(area.width(), 34)));
    m_legend->setFrame(QRectF(area.left(), area.top() + 38, area.width(), 22));
    m_chart->setFrame(area.adjusted(0, 64, 0, 0));
}

// A top media item.

MediaCollectionViewCell::MediaCollectionViewCell()
    : uik::UICollectionViewCell(ReuseIdentifier)
    , m_imageView(new uik::UIImageView())
    , m_border(std::make_shared<uik::CALayer>())
    , m_pictureRequest(new PictureRequest(this))
{
    // The picture fills the square and is cropped at its edges instead of spilling over.
    m_imageView->setContentMode(uik::ContentMode::scaleAspectFill);
    m_imageView->setClipsToBounds(true);
    // A square holds the picture's place while it loads.
    m_imageView->setBackgroundColor(QColor(225, 229, 234));
    m_border->setBorderWidth(1);
    m_border->setBorderColor(QColor(97, 180, 224));
    m_border->setHidden(true);
    contentView()->addSublayer(m_border);
    contentView()->addSubview(m_imageView);
}

void MediaCollectionViewCell::showPicture(std::optional<uik::UIImage> picture)
{
    // The border is visible only while a picture is shown.
    m_border->setHidden(!picture);
    m_imageView->setImage(std::move(picture));
}

void MediaCollectionViewCell::prepareForReuse()
{
    uik::UICollectionViewCell::prepareForReuse();
    // A reused cell starts empty, with no picture and no border, until its new picture is shown.
    showPicture(std::nullopt);
}

void MediaCollectionViewCell::layoutSubviews()
{
    uik::UICollectionViewCell::layoutSubviews();
    // The frame lies just outside the picture, so the picture sits 1 pt inside the cell.
    const QRectF bounds = contentView()->bounds();
    m_border->setFrame(bounds);
    // Worked example: in an 80×80 cell the border covers 80×80 and the picture is 78×78 at (1, 1).
    m_imageView->setFrame(bounds.adjusted(1, 1, -1, -1));
}

DashboardCollectionViewCell *makeDashboardCell(const QString &widget)
{
    // Ids are matched exactly and case-sensitively.
    if (widget == QLatin1String("ScoreMeter"))
        return new DashboardCollectionViewCellScoreMeter();
    if (widget == QLatin1String("Score"))
        return new DashboardCollectionViewCellScore();
    if (widget == QLatin1String("UserComparison"))
        return new DashboardCollectionViewCellUserComparison();
    if (widget == QLatin1String("Followers"))
        return new DashboardCollectionViewCellFollowers();
    if (widget == QLatin1String("TopContentItems"))
        return new DashboardCollectionViewCellTopContentItems();
    if (widget == QLatin1String("ContentItems"))
        return new DashboardCollectionViewCellContentItems();
    if (widget == QLatin1String("Engagement"))
        return new DashboardCollectionViewCellEngagement();
    if (widget == QLatin1String("BestTimeToPost"))
        return new DashboardCollectionViewCellBestTimeToPost();
    if (widget == QLatin1String("Hashtags"))
        return new DashboardCollectionViewCellHashtags();
    // Any unrecognised id gets the base card, with no content of its own.
    return new DashboardCollectionViewCell(DashboardCollectionViewCell::ReusePrefix + widget);
}

} // namespace velmorant
