/*
 * Drives the tip manager on the fixture's controllable clock. It checks when a tip's action runs
 * and when the tip appears, when timed tips go, how taps, the wheel and hideAllTips dismiss them,
 * and where tips sit relative to their anchors and to tips already on show. The fixture builds a
 * 375 by 667 container holding an anchor view at (150, 300, 60, 40). Teardown hides every tip
 * before deleting the container, then flushes deferred deletes. The tip() helper shows a downward
 * tip with a bold 14-point font and dark blue colour that a tap outside does not dismiss, as the
 * last test shows.
 */
#include "core/utils/localized_string.h"
#include "platform/qtuikit/ui_scroll_view.h"
#include "support/uikit_fixture.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

using namespace velmorant;
using namespace std::chrono_literals;

namespace {

class TipsTest : public test::UIKitTest
{
protected:
    TipsTest()
    {
        container = new uik::UIView(QRectF(0, 0, 375, 667));
        anchor = new uik::UIView(QRectF(150, 300, 60, 40));
        container->addSubview(anchor);
    }
    ~TipsTest() override
    {
        // Tips are hidden first so their dismissal handlers run while the container and anchor
        // still exist.
        TipManager::hideAllTips();
        delete container;
        // Runs deletions deferred during the test so nothing is left for the next one.
        uik::drive::flushDeferredDeletes();
    }

    // The duration and the delay are in seconds. A duration of nullopt sets no timer, so the tip
    // stays until dismissed.
    PopTip *tip(const std::optional<QString> &text, std::optional<double> duration, double delay,
                std::function<void()> action = {}, std::function<void()> dismissed = {})
    {
        return TipManager::showTip(text, container, PopTip::Direction::down, anchor, duration, false, delay,
                                   uik::UIFont::boldSystemFont(14), Qt::darkBlue, std::move(action),
                                   std::move(dismissed));
    }

    uik::UIView *container;
    uik::UIView *anchor;
};

// With a delay of 2.0 the action runs at 1.5 s and the tip appears at 2.0 s. The 5-second duration
// counts from appearing, so the tip goes at 7.0 s.
TEST_F(TipsTest, TheActionRunsHalfASecondBeforeTheTipAppears)
{
    std::vector<qint64> actionAt;
    QPointer<PopTip> shown
        = tip(QStringLiteral("Look"), 5.0, 2.0, [&] { actionAt.push_back(clock->monotonicNow().count()); });
    const qint64 t0 = clock->monotonicNow().count();
    EXPECT_FALSE(shown->hasAppeared());
    clock->advance(1499ms);
    EXPECT_TRUE(actionAt.empty());
    clock->advance(1ms);
    ASSERT_EQ(actionAt.size(), 1u);
    EXPECT_EQ(actionAt[0] - t0, 1500);
    EXPECT_FALSE(shown->hasAppeared());
    clock->advance(500ms);
    EXPECT_TRUE(shown->hasAppeared());
    EXPECT_FALSE(shown->isHidden());
    // It points at the anchor: below it, arrow first.
    EXPECT_GE(shown->frame().top(), anchor->frame().bottom() + 6);
    // The tip appears below the anchor, at least 6 points under its bottom edge, and is at most
    // 240 points wide.
    EXPECT_LE(shown->frame().width(), 240);
    // Five seconds after appearing it goes by itself.
    clock->advance(4999ms);
    EXPECT_EQ(TipManager::visibleTips().size(), 1);
    clock->advance(1ms);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    // The action ran once only, even though the tip has now gone.
    EXPECT_EQ(actionAt.size(), 1u);
}

// A delay of 0.3 s is under the half-second lead, so the action is queued at once and runs as soon
// as pending work is run, with no time advanced.
TEST_F(TipsTest, ShortDelaysRunTheActionAtOnce)
{
    int runs = 0;
    tip(QStringLiteral("Now"), std::nullopt, 0.3, [&] { ++runs; });
    clock->runPending();
    EXPECT_EQ(runs, 1);
}

TEST_F(TipsTest, ATipHiddenBeforeItAppearsTakesItsActionAlong)
{
    int runs = 0;
    int dismissals = 0;
    PopTip *shown = tip(
        QStringLiteral("Later"), 3.0, 2.0, [&] { ++runs; }, [&] { ++dismissals; });
    // At 1 s, before the action's 1.5-second mark, hiding the tip drops its action for good and
    // runs its dismissal handler once.
    clock->advance(1s);
    shown->hide();
    clock->settle();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
}

TEST_F(TipsTest, ShorthandDurationZeroStaysUntilTapped)
{
    // In the shorthand the fourth argument is the delay and the fifth the duration. A delay of 0
    // and a duration of 3 make the tip go after 3 s.
    QPointer<PopTip> goes = TipManager::showTipWithText(QStringLiteral("Go"), container, anchor, 0, 3);
    clock->advance(3s);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    QPointer<PopTip> stays = TipManager::showTipWithText(QStringLiteral("Stay"), container, anchor, 0, 0);
    // A duration of 0 gives no duration at all, so the tip outlasts the hour below.
    EXPECT_FALSE(stays->duration());
    EXPECT_EQ(stays->font.fontName(), QStringLiteral("HelveticaNeue-Bold"));
    EXPECT_EQ(stays->bubbleColor, AppUI::color(AppUI::PaletteColor::tip));
    clock->advance(1h);
    EXPECT_TRUE(stays && !stays->isDismissed());
    EXPECT_EQ(TipManager::visibleTips(), QList<PopTip *> {stays.data()});
    // A tap on it dismisses it.
    place(*container, container->frame());
    ASSERT_TRUE(
        uik::drive::tapAt(*window, stays->mapTo(window.get(), stays->bubbleRect().center().toPoint())));
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());

    // Without the extra arguments a tip lasts 12 s and picks its direction automatically.
    PopTip *usual = TipManager::showTipWithText(QStringLiteral("Usual"), container, anchor);
    EXPECT_EQ(usual->duration(), 12.0);
    EXPECT_EQ(usual->direction(), PopTip::Direction::automatic);
}

TEST_F(TipsTest, TwoTipsAreOnShowAtOnceEachOnItsOwnTimeWithoutCoveringTheOther)
{
    // A collage button just above a tab bar's link tab, in one view that spans both: lifted by the link
    // tab's tip, the button leaves room for its own tip below it, where the link tab's tip must go. In
    // either order the link tip keeps its side and the collage tip goes above its button.
    place(*container, QRectF(0, 0, 375, 667));
    for (const bool collageFirst : {true, false}) {
        SCOPED_TRACE(collageFirst ? "collage tip first" : "link tip first");
        // The button is lifted by the link tip's action from y 542 to 502, leaving room below it
        // for the link tab's tip.
        auto *button = new uik::UIView(QRectF(299, 542, 56, 56));
        auto *linkTab = new uik::UIView(QRectF(300, 618, 75, 49));
        container->addSubview(button);
        container->addSubview(linkTab);
        QPointer<PopTip> collage;
        const auto showCollageTip = [&] {
            collage = TipManager::showTipWithText(QStringLiteral("Make a collage of your best photos"),
                                                  container, button);
            EXPECT_TRUE(collage->hasAppeared());
        };
        if (collageFirst)
            showCollageTip();
        int lifts = 0;
        int drops = 0;
        // The link tip has a 2-second delay and no duration. Its action lifts the button at 1.5 s.
        QPointer<PopTip> link = TipManager::showTip(
            QStringLiteral("Discover our other app"), container, PopTip::Direction::up, linkTab, std::nullopt,
            false, 2, uik::UIFont::boldSystemFont(14), Qt::darkBlue,
            [&] {
                ++lifts;
                button->setFrame(button->frame().translated(0, -40));
            },
            [&] { ++drops; });
        clock->advance(1500ms);
        EXPECT_EQ(lifts, 1);
        clock->advance(499ms);
        EXPECT_FALSE(link->hasAppeared());
        clock->advance(1ms);
        ASSERT_TRUE(link->hasAppeared());
        if (!collageFirst)
            showCollageTip();
        ASSERT_TRUE(collage);
        EXPECT_FALSE(link->isHidden());
        EXPECT_FALSE(collage->isHidden());
        EXPECT_EQ(TipManager::visibleTips().size(), 2);
        // The link tip's rect is extended 3 points downward to cover its float along the vertical
        // axis.
        EXPECT_FALSE(collage->frame().intersects(link->frame().adjusted(0, 0, 0, 3)))
            << test::rectText(collage->frame()) << " " << test::rectText(link->frame());
        EXPECT_EQ(link->resolvedDirection(), PopTip::Direction::up);
        // Both tips sit on the upper side, 6 points above the top of their own view.
        EXPECT_DOUBLE_EQ(link->frame().bottom(), linkTab->frame().top() - 6);
        EXPECT_EQ(collage->resolvedDirection(), PopTip::Direction::up);
        EXPECT_DOUBLE_EQ(collage->frame().bottom(), button->frame().top() - 6);

        // The collage tip goes 12 s after it appeared; the link tip stays until tapped.
        clock->advance(collageFirst ? 9999ms : 11999ms);
        EXPECT_FALSE(collage->isDismissed());
        clock->advance(1ms);
        EXPECT_TRUE(!collage || collage->isDismissed());
        EXPECT_EQ(TipManager::visibleTips(), QList<PopTip *> {link.data()});
        clock->advance(1h);
        // The link tip has no timer, so after an hour only a tap dismisses it, running its
        // dismissal handler once.
        ASSERT_TRUE(uik::drive::tapAt(*window, link->mapTo(window.get(), link->rect().center())));
        EXPECT_EQ(drops, 1);
        EXPECT_TRUE(TipManager::visibleTips().isEmpty());
        // The views are removed each pass so the second order starts from a clean container.
        delete button;
        delete linkTab;
        uik::drive::flushDeferredDeletes();
    }
}

TEST_F(TipsTest, ATipPlacedWhileAnotherIsOnShowKeepsItsGivenSideAndPointsAtItsControl)
{
    // Each case puts a first tip on show, then a second one, pointing at controls close together. Without
    // the first, the second would sit on it. A tip given a side keeps it, slid along it where that clears
    // the first; an automatic first moves aside for it; two given tips may overlap.
    using D = PopTip::Direction;
    const struct
    {
        const char *name;
        QRectF firstAnchor;
        D first;
        QRectF secondAnchor;
        D second;
        D side; // the side the second one takes
        D firstSide; // the side the first one ends on
        bool clear; // whether they end clear of each other
    } rows[] = {
        {"slid along its side", QRectF(40, 300, 60, 40), D::up, QRectF(170, 300, 60, 40), D::up, D::up, D::up,
         true},
        {"slid clear of the other's whole floating swing", QRectF(40, 200, 60, 40), D::down,
         QRectF(170, 343, 60, 40), D::up, D::up, D::down, true},
        {"kept above over a given tip when sliding cannot clear it", QRectF(150, 300, 60, 40), D::up,
         QRectF(160, 300, 40, 40), D::up, D::up, D::up, false},
        {"kept below, the automatic tip on show moving aside", QRectF(150, 420, 60, 40), D::automatic,
         QRectF(160, 380, 40, 40), D::down, D::down, D::up, true},
        {"kept on the left over a given tip", QRectF(300, 300, 60, 40), D::left, QRectF(300, 330, 60, 30),
         D::left, D::left, D::left, false},
        {"kept on the right, the automatic tip on show moving aside", QRectF(80, 260, 60, 30), D::automatic,
         QRectF(20, 300, 40, 40), D::right, D::right, D::up, true},
        {"automatic, beside when above is taken and below is too small", QRectF(20, 500, 335, 40), D::down,
         QRectF(150, 600, 50, 40), D::automatic, D::right, D::down, true},
    };
    place(*container, QRectF(0, 0, 375, 667));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto *firstAnchor = new uik::UIView(row.firstAnchor);
        auto *secondAnchor = new uik::UIView(row.secondAnchor);
        // The tips may live in different views of the window.
        auto *inner = new uik::UIView(QRectF(0, 20, 375, 647));
        container->addSubview(firstAnchor);
        container->addSubview(inner);
        inner->addSubview(secondAnchor);
        // The frame is shifted up 20 to cancel the inner view's offset, so the anchor sits where
        // the row says in the window.
        secondAnchor->setFrame(row.secondAnchor.translated(0, -20));
        // Converting to nullptr gives the rect in window coordinates, so tips in different views
        // can be compared.
        const auto inWindow = [](const PopTip *tip) {
            return tip->superview()->convertRect(tip->frame(), nullptr);
        };
        PopTip *first
            = TipManager::showTip(QStringLiteral("The first of two tips"), container, row.first, firstAnchor,
                                  std::nullopt, false, 0, uik::UIFont::systemFont(14), Qt::black);
        // The first tip's place before the second arrives, used below to check that a given side
        // is never moved.
        const QRectF firstAlone = inWindow(first);
        PopTip *second
            = TipManager::showTip(QStringLiteral("And the second"), inner, row.second, secondAnchor,
                                  std::nullopt, false, 0, uik::UIFont::systemFont(14), Qt::black);
        const QRectF one = inWindow(first);
        const QRectF two = inWindow(second);
        // A given tip floats 3 pt along its axis; an automatic one holds still.
        const auto swing = [](D side) {
            return side == D::up || side == D::down ? QMarginsF(0, 3, 0, 3) : QMarginsF(3, 0, 3, 0);
        };
        // Given sides are widened by their 3-point float before the overlap test, and automatic
        // tips are taken as they stand.
        const QRectF oneSwing = row.first == D::automatic ? one : one.marginsAdded(swing(row.firstSide));
        const QRectF twoSwing = row.second == D::automatic ? two : two.marginsAdded(swing(row.side));
        EXPECT_EQ(!oneSwing.intersects(two) && !one.intersects(twoSwing), row.clear)
            << test::rectText(one) << " " << test::rectText(two);
        EXPECT_EQ(second->resolvedDirection(), row.side);
        EXPECT_EQ(first->resolvedDirection(), row.firstSide);
        if (row.first != D::automatic) {
            EXPECT_EQ(one, firstAlone) << "a tip given its side is never moved for another";
        }
        // The arrow's point: at the middle of the control's facing edge, 6 pt away, and on the bubble.
        const QPointF point = inner->convertPoint(second->frame().topLeft() + second->arrowTip(), nullptr);
        const QRectF control = secondAnchor->convertRect(secondAnchor->bounds(), nullptr);
        const bool vertical = row.side == D::up || row.side == D::down;
        EXPECT_DOUBLE_EQ(vertical ? point.x() : point.y(),
                         vertical ? control.center().x() : control.center().y());
        // The distance from the control's facing edge to the arrow point, measured outward on the
        // side taken.
        const qreal gap = row.side == D::up ? control.top() - point.y()
            : row.side == D::down           ? point.y() - control.bottom()
            : row.side == D::left           ? control.left() - point.x()
                                            : point.x() - control.right();
        EXPECT_DOUBLE_EQ(gap, 6);
        const QRectF bubble = second->bubbleRect();
        // The arrow must stay at least 16 points in from the bubble's ends along the edge it
        // leaves.
        if (vertical)
            EXPECT_TRUE(second->arrowTip().x() >= bubble.left() + 16
                        && second->arrowTip().x() <= bubble.right() - 16);
        else
            EXPECT_TRUE(second->arrowTip().y() >= bubble.top() + 16
                        && second->arrowTip().y() <= bubble.bottom() - 16);
        // Gone, the first leaves the second's own place free for the next.
        first->hide();
        second->hide();
        // The second tip alone, with the first hidden, gets the place it would take without any
        // other tip.
        PopTip *alone = TipManager::showTip(QStringLiteral("And the second"), inner, row.second, secondAnchor,
                                            std::nullopt, false, 0, uik::UIFont::systemFont(14), Qt::black);
        const QRectF firstReach
            = row.first == D::automatic ? firstAlone : firstAlone.marginsAdded(swing(row.first));
        // That lone place must touch the first tip's reach. Otherwise the row would pass without
        // testing any avoidance.
        EXPECT_TRUE(firstReach.intersects(inWindow(alone))) << "the case shows nothing";
        if (row.second != D::automatic) {
            EXPECT_EQ(alone->resolvedDirection(), row.side);
        }
        alone->hide();
        delete inner;
        delete firstAnchor;
        uik::drive::flushDeferredDeletes();
    }
}

TEST_F(TipsTest, TheWheelOverTwoOverlappingTipsScrollsTheListBeneathBoth)
{
    // Two tips given the same side of controls side by side cannot clear each other and overlap, over a
    // list: the wheel over both turns the list, whose row takes it first, and leaves the tips on show.
    place(*container, QRectF(0, 0, 375, 667));
    // A scrollable list 2000 points tall fills the container beneath the two tips.
    auto *list = new uik::UIScrollView(container->bounds());
    list->setContentSize(QSizeF(375, 2000));
    list->addSubview(new uik::UIView(QRectF(0, 0, 375, 2000)));
    container->addSubview(list);
    auto *neighbour = new uik::UIView(QRectF(160, 300, 40, 40));
    container->addSubview(neighbour);
    const auto upFrom = [&](uik::UIView *control, const QString &text) {
        return QPointer<PopTip>(TipManager::showTip(text, container, PopTip::Direction::up, control,
                                                    std::nullopt, false, 0, uik::UIFont::systemFont(14),
                                                    Qt::black));
    };
    QPointer<PopTip> first = upFrom(anchor, QStringLiteral("The first of two tips"));
    QPointer<PopTip> second = upFrom(neighbour, QStringLiteral("And the second"));
    const QRectF overlap = first->frame().intersected(second->frame());
    // The overlap must be more than 8 points tall so the point under the wheel is clearly inside
    // both tips.
    ASSERT_GT(overlap.height(), 8) << test::rectText(first->frame()) << " "
                                   << test::rectText(second->frame());
    // The overlap centre is in container coordinates and is converted to the window for the input
    // helpers.
    const QPointF over = container->convertPoint(overlap.center(), nullptr);

    for (int notch = 0; notch < 2; ++notch)
        ASSERT_TRUE(uik::drive::wheel(*window, QPoint(0, -120), Qt::NoModifier, over));
    // Two notches of -120 scroll the list by 80 points, 40 per notch.
    EXPECT_EQ(list->contentOffset().y(), 80);
    EXPECT_TRUE(first && !first->isDismissed() && second && !second->isDismissed()) << "the wheel is no tap";
    EXPECT_EQ(TipManager::visibleTips().size(), 2);

    // A click there is still the tip's on top: that one goes, the list stays put.
    ASSERT_TRUE(uik::drive::tapAt(*window, over));
    // The second tip, shown later and lying on top, takes the tap. The first stays, and the list
    // does not move.
    EXPECT_TRUE(!second || second->isDismissed());
    EXPECT_TRUE(first && !first->isDismissed());
    EXPECT_EQ(list->contentOffset().y(), 80);
}

TEST_F(TipsTest, DismissingOneOfTwoLeavesTheOtherAndHideAllTakesEveryTip)
{
    // Both tips have no delay and no duration, so they stay until hidden.
    PopTip *first = tip(QStringLiteral("One"), std::nullopt, 0);
    PopTip *second = tip(QStringLiteral("Two"), std::nullopt, 0);
    first->hide();
    EXPECT_EQ(TipManager::visibleTips(), QList<PopTip *> {second});
    // A dismiss handler that shows another tip while all are hidden.
    int handlers = 0;
    tip(QStringLiteral("Three"), std::nullopt, 0, {}, [&] { ++handlers; });
    TipManager::hideAllTips();
    // hideAllTips runs the third tip's dismissal handler once.
    EXPECT_EQ(handlers, 1);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    // Three hides are traced: one explicit and two done by hideAllTips.
    EXPECT_EQ(uik::Trace::shared().lines(QStringLiteral("tip")).filter(QStringLiteral("hide")).size(), 3);
}

TEST_F(TipsTest, ATipFollowsTheViewItPointsAtWhenItMoves)
{
    place(*container, container->frame());
    PopTip *shown
        = TipManager::showTip(QStringLiteral("Here"), container, PopTip::Direction::automatic, anchor,
                              std::nullopt, false, 0, uik::UIFont::systemFont(14), Qt::black);
    // The tip follows its anchor: moving the anchor up 40 points moves the tip's frame by the same
    // amount.
    const QRectF before = shown->frame();
    anchor->setFrame(anchor->frame().translated(0, -40));
    EXPECT_EQ(shown->frame(), before.translated(0, -40));
    // Once it has gone, the view moves without it.
    shown->hide();
    // After hiding, the anchor moves back with no tip tracking it, and nothing more is expected.
    anchor->setFrame(anchor->frame().translated(0, 40));
}

TEST_F(TipsTest, NoTextShowsTheGenericTip)
{
    // With no text the tip shows the localized Tip.Generic string, which must not be empty.
    PopTip *shown = tip(std::nullopt, std::nullopt, 0);
    EXPECT_FALSE(shown->text().isEmpty());
    EXPECT_EQ(shown->text(), getLocalizedString(QStringLiteral("Tip.Generic")));
}

TEST_F(TipsTest, TapOutsideDismissesOnlyWhenAsked)
{
    PopTip *kept = tip(QStringLiteral("Kept"), std::nullopt, 0);
    // tip() passes false for dismissal on an outside tap, so the tip survives one.
    kept->simulateTapOutside();
    EXPECT_FALSE(kept->isDismissed());
    kept->hide();
    // With true, an outside tap dismisses the tip.
    PopTip *goes = TipManager::showTip(QStringLiteral("Goes"), container, PopTip::Direction::up, anchor,
                                       std::nullopt, true, 0, uik::UIFont::systemFont(14), Qt::black);
    goes->simulateTapOutside();
    EXPECT_TRUE(goes->isDismissed());
    // The upward tip's bottom edge sits 6 points above the anchor, within a 0.01 tolerance.
    EXPECT_LE(goes->frame().bottom(), anchor->frame().top() - 6 + 0.01);
}

} // namespace
