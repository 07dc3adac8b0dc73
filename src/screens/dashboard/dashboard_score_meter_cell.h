#pragma once

#include "dashboard_collection_view_cell.h"
#include "platform/dispatch/scheduler.h"

#include <QStringList>

namespace velmorant {

namespace score_meter {

/// The needle's swing for a normalised score s (0.01 to 0.99), in radians clockwise from the meter's low
/// end: from -pi*s/12 to (7s/6 - 1/12)*pi, over 3.5*s seconds.
struct NeedleSwing
{
    double from = 0;
    double to = 0;
    double seconds = 0;
};
NeedleSwing needleSwing(double score);
/// The meter's sector of the score (0 to 6), as the single-precision 7*s cut toward zero.
int sector(double score);

/// Between two steps of the text, in seconds, in step with the needle.
constexpr double textStepSeconds = 0.5;
/// The fade from one text to the next, in seconds (single precision, as it was always given).
constexpr double textFadeSeconds = double(0.4f);

} // namespace score_meter

/// The social score's meter: the meter, its needle swinging to the score, the lowest and highest texts at
/// its ends, the user's round picture and the text of the sector the needle has reached. Main thread only.
class DashboardCollectionViewCellScoreMeter final : public DashboardCollectionViewCell
{
    Q_OBJECT
public:
    DashboardCollectionViewCellScoreMeter();

    platform::uik::UIImageView *scoreMeterImageView() const { return m_scoreMeterImageView; }
    platform::uik::UIImageView *scoreMeterNeedleImageView() const { return m_scoreMeterNeedleImageView; }
    platform::uik::UILabel *scoreMeterMinLabel() const { return m_scoreMeterMinLabel; }
    platform::uik::UILabel *scoreMeterMaxLabel() const { return m_scoreMeterMaxLabel; }
    platform::uik::UIImageView *profilePictureImageView() const { return m_profilePictureImageView; }
    platform::uik::UILabel *scoreMeterLabel() const { return m_scoreMeterLabel; }

    /// Swings the needle from the low end to the score and steps the label from texts[0] up to the score's
    /// sector, one sector every half second; a second call starts both afresh. `texts` holds the 7 sectors'.
    void animateScore(double score, const QStringList &texts);
    /// Whether the label is still stepping.
    bool isStepping() const { return m_textTimer.isActive(); }

protected:
    void layoutContent(const QRectF &area) override;

private:
    platform::uik::UIImageView *m_scoreMeterImageView;
    platform::uik::UIImageView *m_scoreMeterNeedleImageView;
    platform::uik::UILabel *m_scoreMeterMinLabel;
    platform::uik::UILabel *m_scoreMeterMaxLabel;
    platform::uik::UIImageView *m_profilePictureImageView;
    platform::uik::UILabel *m_scoreMeterLabel;
    platform::Timer m_textTimer;
};

} // namespace velmorant
