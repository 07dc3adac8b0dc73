/*
 * Tests two small controls: a segmented control that can be left with no segment selected, and a
 * star rating view. The fixture builds a three-segment control 300 points wide, so each segment
 * spans 100 points, and counts its value-changed actions in a member that each case resets.
 * Table-driven cases trace taps and the rating's split of a value into quarter stars, while the
 * other tests check selection rules, per-segment tints with their disabled override, and the
 * rating view's layout.
 */
#include "support/uikit_fixture.h"
#include "ui_kit/controls/rating_view.h"
#include "ui_kit/controls/ui_segmented_control_unselectable.h"

#include <cmath>
#include <limits>

using namespace velmorant;

namespace {

class SmallControlsTest : public test::UIKitTest
{
protected:
    /// A control of three segments, 300 points wide, counting its value-changed actions.
    std::unique_ptr<UISegmentedControlUnselectable> control(bool unselectable, int selected)
    {
        auto c = std::make_unique<UISegmentedControlUnselectable>(QStringList {"A", "B", "C"}, unselectable);
        c->setFrame(QRectF(0, 0, 300, 30));
        c->setSelectedSegmentIndex(selected);
        // The action captures the fixture, so the count outlives the control and must be reset
        // between cases.
        c->addAction(uik::UIControl::valueChanged, [this](uik::UIControl &) { ++changes; });
        return c;
    }
    // Centre of a segment at half the 30-point height, e.g. segment 2 gives (250, 15).
    QPointF inside(int segment) const { return QPointF(segment * 100 + 50, 15); }
    int changes = 0;
};

TEST_F(SmallControlsTest, TapsOnAnUnselectableControl)
{
    struct Case
    {
        const char *what;
        bool unselectable;
        int selected;
        int disabled; // -1: none
        QPointF at;
        int selectedAfter;
        int changes;
    };
    // Points are in control coordinates: (150, 15) lies in segment 1, which is already selected,
    // so an unselectable control clears to -1 and fires one change. (150, 45) is below the
    // 30-point height.
    const Case cases[] = {
        {"the selected segment again clears", true, 1, -1, {150, 15}, -1, 1},
        {"another segment selects it", true, 1, -1, {250, 15}, 2, 1},
        {"a disabled segment keeps the selection", true, 1, 0, {50, 15}, 1, 0},
        {"outside the control changes nothing", true, 1, -1, {150, 45}, 1, 0},
        {"with nothing selected a tap selects", true, -1, -1, {50, 15}, 0, 1},
        {"a usual control keeps its selection", false, 1, -1, {150, 15}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is a fixture member that lives across loop iterations.
        changes = 0;
        auto segmented = control(c.unselectable, c.selected);
        if (c.disabled >= 0)
            segmented->setEnabledForSegment(false, c.disabled);
        // Ending a touch at a point stands in for a tap there.
        segmented->touchesEnded(c.at);
        EXPECT_EQ(segmented->selectedSegmentIndex(), c.selectedAfter);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(SmallControlsTest, NoSelectionOnlyWhileUnselectable)
{
    auto usual = control(false, 2);
    usual->setSelectedSegmentIndex(-1);
    // A usual control turns a request for no selection into segment 0, while one with no segments
    // keeps -1.
    EXPECT_EQ(usual->selectedSegmentIndex(), 0);
    UISegmentedControlUnselectable empty;
    empty.setSelectedSegmentIndex(-1);
    EXPECT_EQ(empty.selectedSegmentIndex(), -1);

    auto unselectable = control(true, 2);
    EXPECT_TRUE(unselectable->isUnselectable());
    unselectable->setSelectedSegmentIndex(-1);
    EXPECT_EQ(unselectable->selectedSegmentIndex(), -1);
    // Leaving unselectable mode while nothing is selected falls back to segment 0.
    unselectable->setIsUnselectable(false);
    EXPECT_EQ(unselectable->selectedSegmentIndex(), 0);
    EXPECT_FALSE(UISegmentedControlUnselectable().isUnselectable());
}

TEST_F(SmallControlsTest, SegmentTintsAndTheDisabledTint)
{
    auto segmented = control(true, 0);
    segmented->setTintColor(Qt::blue);
    segmented->setEnabledForSegment(false, 2);
    EXPECT_FALSE(segmented->appliedTintForSegment(2).isValid()); // nothing ever set: no tinting
    segmented->setTintColorForSegment(Qt::green, 1);
    EXPECT_EQ(segmented->appliedTintForSegment(1), QColor(Qt::green));
    // Once a disabled tint is set it overrides a disabled segment's own tint, and re-enabling
    // brings the own tint back.
    segmented->setDisabledStateTintColor(Qt::gray);
    segmented->setEnabledForSegment(false, 1);
    EXPECT_EQ(segmented->appliedTintForSegment(1), QColor(Qt::gray));
    segmented->setEnabledForSegment(true, 1);
    EXPECT_EQ(segmented->appliedTintForSegment(1), QColor(Qt::green));
    segmented->setEnabledForSegment(true, 2);
    // Segment 2 has no tint of its own, so once enabled it takes the control's tint.
    EXPECT_EQ(segmented->appliedTintForSegment(2), QColor(Qt::blue));

    // Drawn: a selected segment fills with its own tint.
    segmented->setSelectedSegmentIndex(1);
    const QImage image = segmented->grab().toImage();
    // (150, 5) is near the top of segment 1, inside its fill.
    EXPECT_EQ(QColor(image.pixel(150, 5)).rgb(), QColor(Qt::green).rgb());

    // A segment's picture (a filter's icon) is drawn in the segment's colour, the disabled tint here.
    QImage icon(12, 12, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    segmented->setImage(uik::UIImage(icon), 2);
    segmented->setEnabledForSegment(false, 2);
    // (250, 15) is the centre of segment 2, where the black icon is drawn, so gray shows it is
    // recoloured with the disabled tint.
    EXPECT_EQ(QColor(segmented->grab().toImage().pixel(250, 15)).rgb(), QColor(Qt::gray).rgb());
}

TEST_F(SmallControlsTest, RatingQuarters)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        std::vector<int> quarters;
    };
    // Each star holds four quarters: 3.5 is 14 quarters, three full stars and a half. 2.13 × 4 =
    // 8.52 rounds to 9, giving 4, 4, 1. Non-finite and negative values fill nothing, and 7 fills
    // every star.
    const Case cases[] = {
        {3.5, {4, 4, 4, 2, 0}},          {0, {0, 0, 0, 0, 0}},     {5, {4, 4, 4, 4, 4}},
        {2.13, {4, 4, 1, 0, 0}},         {0.125, {1, 0, 0, 0, 0}}, // a half quarter rounds away from zero
        {std::nan(""), {0, 0, 0, 0, 0}}, {inf, {0, 0, 0, 0, 0}},   {-inf, {0, 0, 0, 0, 0}},
        {-1, {0, 0, 0, 0, 0}},           {7, {4, 4, 4, 4, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RatingView::quarters(c.value, 5), c.quarters);
    }
    // With no stars there is nothing to fill.
    EXPECT_TRUE(RatingView::quarters(3, 0).empty());
}

TEST_F(SmallControlsTest, RatingViewShowsItsStarsAndIgnoresValuesOnceItsCountChanged)
{
    RatingView rating;
    EXPECT_EQ(rating.arrangedSubviews().size(), 5u);
    EXPECT_EQ(rating.spacing(), 4);
    // Five 25-point stars with four 4-point gaps make 141 × 25.
    EXPECT_EQ(rating.frame().size(), QSizeF(5 * 25 + 4 * 4, 25));
    rating.setValue(3.5f);
    // Each name ends in the star's quarter count.
    EXPECT_EQ(rating.starImageNames(),
              (QStringList {"RatingStar4", "RatingStar4", "RatingStar4", "RatingStar2", "RatingStar0"}));
    auto *star = qobject_cast<uik::UIImageView *>(rating.arrangedSubviews()[3]);
    ASSERT_TRUE(star && star->image());
    rating.setStarCount(4);
    rating.setValue(1);
    // A value of 1 would leave the second star empty, so a full second star shows the pictures
    // still hold 3.5 while value() reports 1.
    EXPECT_EQ(rating.starImageNames()[1], QStringLiteral("RatingStar4"));
    EXPECT_EQ(rating.value(), 1.0f);
}

} // namespace
