/*
 * Builds a row of star image views once, then shows a value as quarter-filled stars by swapping
 * each star's image by name. The constructor builds the stars. setValue stores the value and gets
 * quarters from the static helper, and updateStars applies them only while the arranged views
 * still match the star count. The names list mirrors the images, so callers can read what each
 * star shows.
 */
#include "rating_view.h"

#include "platform/qtuikit/ui_control.h"
#include "roundedbutton.h"

#include <cmath>

namespace velmorant {

namespace {
constexpr qreal starSide = 25;
}

RatingView::RatingView(const QRectF &frame, QWidget *parent)
    : uik::UIStackView(frame, parent)
{
    buildStars();
}

void RatingView::buildStars()
{
    using Attribute = uik::LayoutConstraint::Attribute;
    setSpacing(4);
    for (qint64 i = 0; i < m_starCount; ++i) {
        auto *star = new uik::UIImageView(QRectF(0, 0, starSide, starSide));
        star->setImage(uik::UIImage::named(QStringLiteral("RatingStar0")));
        star->setContentMode(uik::ContentMode::scaleAspectFit);
        star->addConstraint(dimensionConstraint(star, Attribute::width, starSide, 1000));
        star->addConstraint(dimensionConstraint(star, Attribute::height, starSide, 1000));
        addArrangedSubview(star);
        m_names.append(QStringLiteral("RatingStar0"));
    }
    if (frame().isEmpty() && m_starCount > 0) {
        // Five stars give 5 * 25 + 4 * 4 = 141 points wide and 25 high; this is set only when no
        // frame was given.
        const qreal width = m_starCount * starSide + (m_starCount - 1) * spacing();
        setFrame(QRectF(frame().topLeft(), QSizeF(width, starSide)));
    }
    setNeedsLayout();
    layoutIfNeeded();
}

std::vector<int> RatingView::quarters(double value, qint64 starCount)
{
    std::vector<int> result;
    if (starCount <= 0)
        return result;
    // NaN and infinities have no integer; values outside the stars are clamped before converting.
    const double scaled = std::isfinite(value) ? std::round(value * 4) : 0.0;
    // Example: 3.6 with 5 stars gives round(14.4) = 14 quarters, so the stars show 4, 4, 4, 2, 0.
    // A value of -1 gives 0 quarters, and 30 gives 20, every star full.
    const qint64 q = static_cast<qint64>(std::clamp(scaled, 0.0, 4.0 * static_cast<double>(starCount)));
    result.reserve(static_cast<std::size_t>(starCount));
    for (qint64 i = 0; i < starCount; ++i)
        result.push_back(static_cast<int>(std::clamp<qint64>(q - 4 * i, 0, 4)));
    return result;
}

void RatingView::setValue(float value)
{
    m_value = value;
    updateStars();
}

void RatingView::updateStars()
{
    const auto stars = arrangedSubviews();
    // Both q and m_names are indexed per star, and they have starCount entries only while the
    // built stars still match the count.
    if (m_starCount < 0 || static_cast<qint64>(stars.size()) != m_starCount)
        return;
    const auto q = quarters(m_value, m_starCount);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        const QString name = QStringLiteral("RatingStar%1").arg(q[i]);
        if (auto *star = qobject_cast<uik::UIImageView *>(stars[i]))
            star->setImage(uik::UIImage::named(name));
        m_names[static_cast<qsizetype>(i)] = name;
    }
}

} // namespace velmorant
