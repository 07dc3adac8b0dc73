/*
 * Builds the score-meter card and drives its animation. needleSwing() and sector() turn a
 * normalised score into the needle's rotation range and the index of the sector text.
 * animateScore() adds an additive rotation to the needle and starts a repeating timer that fades
 * the label through the sector texts. layoutContent() scales the meter picture to the card and
 * places the needle, the end labels, the picture and the text relative to it. m_textTimer is the
 * only state kept between calls; each animateScore() stops it before starting again.
 */
#include "dashboard_score_meter_cell.h"

#include "platform/qtuikit/animator.h"
#include "ui_kit/style/app_ui.h"

#include <QPointer>
#include <cmath>
#include <numbers>

namespace velmorant {

namespace uik = platform::uik;
using dashboard_cell_parts::label;

namespace score_meter {

// For s = 0.5 the swing runs from -pi/24 to about (7/12 - 1/12)*pi = pi/2, and lasts 1.75 seconds.
NeedleSwing needleSwing(double score)
{
    // The twelfth is the single-precision one the needle has always used.
    constexpr double twelfth = double(1.0f / 12.0f);
    const double pi = std::numbers::pi;
    return {-pi * score / 12, (7 * score / 6 - twelfth) * pi, 7 * score * 0.5};
}

int sector(double score)
{
    // The double product is rounded to float before the cut, so a product just below a whole
    // number can land on it. For s = 0.99, 6.93 gives 6; for s = 0.5, 3.5 gives 3.
    return int(float(score * 7));
}

} // namespace score_meter

namespace {

// Keys under which the animator holds the needle's rotation and the label's fade.
const QString NeedleKey = QStringLiteral("rotate");
const QString TextTransitionKey = QStringLiteral("changeTextTransition");
// The meter picture's size and the point of its arc's centre, where the needle turns; the arc's ends lie
// 15 degrees below the centre's horizontal, their middle endY below the top.
constexpr qreal meterWidth = 200;
// These meter measures are in picture units; layoutContent() multiplies each by the scale that
// fits the picture to the card.
constexpr qreal meterHeight = 126;
constexpr qreal pivotY = 100;
constexpr qreal endY = 118;
// The arc's outermost edge, from the picture's sides.
constexpr qreal endInset = 4;
// The end labels' sizes and gaps, the text height and the picture side are not scaled with the
// meter.
constexpr qreal endLabelWidth = 56;
constexpr qreal endGap = 2;
constexpr qreal endLabelHeight = 14;
constexpr qreal textHeight = 18;
constexpr qreal pictureSide = 36;

} // namespace

// The reuse identifier is built from ReusePrefix and a widget id, the same way the dashboard
// builds the identifiers it registers.
DashboardCollectionViewCellScoreMeter::DashboardCollectionViewCellScoreMeter()
    : DashboardCollectionViewCell(ReusePrefix + QStringLiteral("ScoreMeter"))
    , m_scoreMeterImageView(new uik::UIImageView())
    , m_scoreMeterNeedleImageView(new uik::UIImageView())
    , m_scoreMeterMinLabel(label(10, false, Qt::AlignRight | Qt::AlignVCenter))
    , m_scoreMeterMaxLabel(label(10, false, Qt::AlignLeft | Qt::AlignVCenter))
    , m_profilePictureImageView(new uik::UIImageView(QRectF(0, 0, pictureSide, pictureSide)))
    , m_scoreMeterLabel(label(15, true, Qt::AlignHCenter))
{
    m_scoreMeterImageView->setImage(uik::UIImage::named(QStringLiteral("ScoreMeter")));
    m_scoreMeterImageView->setContentMode(uik::ContentMode::scaleAspectFit);
    m_scoreMeterNeedleImageView->setImage(uik::UIImage::named(QStringLiteral("ScoreMeterNeedle")));
    m_scoreMeterNeedleImageView->setContentMode(uik::ContentMode::scaleAspectFit);
    // Aspect fill crops the profile picture to fill its square, while the meter and needle keep
    // their whole pictures through aspect fit.
    m_profilePictureImageView->setContentMode(uik::ContentMode::scaleAspectFill);
    m_scoreMeterLabel->setTextColor(AppUI::textHighlightedColor());
    for (uik::UIView *each : std::initializer_list<uik::UIView *> {
             m_scoreMeterImageView, m_scoreMeterMinLabel, m_scoreMeterMaxLabel, m_profilePictureImageView,
             m_scoreMeterNeedleImageView, m_scoreMeterLabel})
        contentView()->addSubview(each);
}

void DashboardCollectionViewCellScoreMeter::animateScore(double score, const QStringList &texts)
{
    const score_meter::NeedleSwing swing = score_meter::needleSwing(score);
    uik::LayerAnimation rotation;
    rotation.keyPath = QStringLiteral("transform.rotation");
    rotation.fromValue = swing.from;
    rotation.toValue = swing.to;
    rotation.duration = platform::seconds(swing.seconds);
    // The rotation is additive, so from and to are offsets on the layer's own rotation. It fills
    // forwards and is not removed, so the needle stays at the score's angle after the animation
    // ends.
    rotation.additive = true;
    rotation.fillsForwards = true;
    rotation.removedOnCompletion = false;
    uik::Animator::shared().addAnimation(m_scoreMeterNeedleImageView, NeedleKey, rotation);

    // Stops any earlier stepping first, so a second call never leaves two timers changing the same
    // label.
    m_textTimer.invalidate();
    // Shows the lowest sector's text at once; value() gives an empty text when `texts` is shorter.
    m_scoreMeterLabel->setText(texts.value(0));
    const int last = score_meter::sector(score);
    // In sector 0 the first text is already the final one, so no timer starts; for example, s =
    // 0.1 gives 0.7, which cuts to 0.
    if (last < 1)
        return;
    // For s = 0.5, last is 3: ticks at 0.5, 1 and 1.5 seconds show texts[1] to texts[3]. The
    // fourth tick finds step 4 > 3 and stops the timer, close to the needle's 1.75-second swing.
    m_textTimer.startRepeating(
        platform::seconds(score_meter::textStepSeconds),
        // The scheduler may run a copy of the task on each tick: the step lives outside it.
        [this, label = QPointer<uik::UILabel>(m_scoreMeterLabel), texts, last,
         step = std::make_shared<int>(1)] {
            if (!label || *step > last) {
                m_textTimer.invalidate();
                return;
            }
            // The fade is added before setText so that the change of text crossfades.
            uik::Animator::shared().addFadeTransition(label, TextTransitionKey,
                                                      platform::seconds(score_meter::textFadeSeconds),
                                                      uik::AnimationCurve::easeInOut());
            label->setText(texts.value(*step));
            ++*step;
        });
}

// For a 300 by 150 area: available is 150 - 18 - 2 = 130 and besideEnds is 300 - 2*58 = 184. The
// scale is min(130/126, 184/200) = 0.92, so the meter is 184 by about 115.9, centred at the area's
// top.
void DashboardCollectionViewCellScoreMeter::layoutContent(const QRectF &area)
{
    // The meter as large as the card allows with the lowest and highest texts beside its arc's two ends,
    // centred, with the sector's text below it.
    const qreal available = std::max<qreal>(0, area.height() - textHeight - 2);
    const qreal besideEnds = std::max<qreal>(0, area.width() - 2 * (endLabelWidth + endGap));
    const qreal scale = std::min(available / meterHeight, besideEnds / meterWidth);
    const QRectF meter(area.center().x() - meterWidth * scale / 2, area.top(), meterWidth * scale,
                       meterHeight * scale);
    m_scoreMeterImageView->setFrame(meter);
    const QPointF pivot(meter.center().x(), meter.top() + pivotY * scale);
    // The needle's frame is a square as wide as the meter, centred on the pivot, so turning it
    // about its centre turns the needle about the arc's centre.
    m_scoreMeterNeedleImageView->setFrame(QRectF(pivot.x() - meterWidth * scale / 2,
                                                 pivot.y() - meterWidth * scale / 2, meterWidth * scale,
                                                 meterWidth * scale));
    // Centres the end labels on the arc's end height, but never lets them hang below the meter
    // picture. With the 0.92 scale: top + 101.56 against top + 101.92, so the first is used.
    const qreal endsTop
        = std::min(meter.top() + endY * scale - endLabelHeight / 2, meter.bottom() - endLabelHeight);
    const qreal lowEnd = meter.left() + endInset * scale;
    const qreal highEnd = meter.right() - endInset * scale;
    m_scoreMeterMinLabel->setFrame(
        QRectF(lowEnd - endGap - endLabelWidth, endsTop, endLabelWidth, endLabelHeight));
    m_scoreMeterMaxLabel->setFrame(QRectF(highEnd + endGap, endsTop, endLabelWidth, endLabelHeight));
    // The picture keeps a fixed square in the area's top-left corner, whatever the meter's scale.
    m_profilePictureImageView->setFrame(QRectF(area.topLeft(), QSizeF(pictureSide, pictureSide)));
    m_scoreMeterLabel->setFrame(QRectF(area.left(), meter.bottom() + 2, area.width(), textHeight));
}

} // namespace velmorant
