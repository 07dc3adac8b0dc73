#pragma once

#include "platform/qtuikit/ui_stack_view.h"

#include <QStringList>

namespace velmorant {

namespace uik = platform::uik;

/// A row of stars showing a value in quarter steps: "RatingStar0" (empty) to "RatingStar4" (full).
class RatingView : public uik::UIStackView
{
    Q_OBJECT
public:
    explicit RatingView(const QRectF &frame = {}, QWidget *parent = nullptr);

    qint64 starCount() const { return m_starCount; }
    /// Only stores the count: the stars are built once, so a view whose count was changed later ignores
    /// new values.
    void setStarCount(qint64 count) { m_starCount = count; }
    float value() const { return m_value; }
    void setValue(float value);
    /// Builds the stars again, as the storyboard editor's preview does.
    void prepareForInterfaceBuilder() { buildStars(); }

    /// The image names the stars show, left to right.
    QStringList starImageNames() const { return m_names; }
    /// Quarters of each star for a value: a value that is not a finite number counts as 0, and the total
    /// is kept within the stars.
    static std::vector<int> quarters(double value, qint64 starCount);

private:
    void buildStars();
    void updateStars();
    qint64 m_starCount = 5;
    float m_value = 0;
    QStringList m_names;
};

} // namespace velmorant
