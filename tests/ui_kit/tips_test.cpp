#include "core/utils/localized_string.h"
#include "support/uikit_fixture.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

#include <QCoreApplication>
#include <QMouseEvent>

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
        TipManager::hideAllTips();
        delete container;
        uik::drive::flushDeferredDeletes();
    }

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
    EXPECT_LE(shown->frame().width(), 240);
    // Five seconds after appearing it goes by itself.
    clock->advance(4999ms);
    EXPECT_EQ(TipManager::visibleTips().size(), 1);
    clock->advance(1ms);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    EXPECT_EQ(actionAt.size(), 1u);
}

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
    clock->advance(1s);
    shown->hide();
    clock->settle();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
}

TEST_F(TipsTest, ShorthandDurationZeroStaysUntilTapped)
{
    QPointer<PopTip> stays = TipManager::showTipWithText(QStringLiteral("Stay"), container, anchor, 0, 0);
    QPointer<PopTip> goes = TipManager::showTipWithText(QStringLiteral("Go"), container, anchor, 0, 3);
    EXPECT_FALSE(stays->duration());
    EXPECT_EQ(stays->font.fontName(), QStringLiteral("HelveticaNeue-Bold"));
    EXPECT_EQ(stays->bubbleColor, AppUI::color(AppUI::PaletteColor::tip));
    clock->advance(3s);
    EXPECT_EQ(TipManager::visibleTips(), QList<PopTip *> {stays.data()});
    clock->advance(1h);
    EXPECT_TRUE(stays && !stays->isDismissed());
    // A tap on it dismisses it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stays.data(), &release);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());

    PopTip *usual = TipManager::showTipWithText(QStringLiteral("Usual"), container, anchor);
    EXPECT_EQ(usual->duration(), 12.0);
    EXPECT_EQ(usual->direction(), PopTip::Direction::automatic);
}

TEST_F(TipsTest, DismissingOneOfTwoLeavesTheOtherAndHideAllTakesEveryTip)
{
    PopTip *first = tip(QStringLiteral("One"), std::nullopt, 0);
    PopTip *second = tip(QStringLiteral("Two"), std::nullopt, 0);
    first->hide();
    EXPECT_EQ(TipManager::visibleTips(), QList<PopTip *> {second});
    // A dismiss handler that shows another tip while all are hidden.
    int handlers = 0;
    tip(QStringLiteral("Three"), std::nullopt, 0, {}, [&] { ++handlers; });
    TipManager::hideAllTips();
    EXPECT_EQ(handlers, 1);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    EXPECT_EQ(uik::Trace::shared().lines(QStringLiteral("tip")).filter(QStringLiteral("hide")).size(), 3);
}

TEST_F(TipsTest, ATipFollowsTheViewItPointsAtWhenItMoves)
{
    place(*container, container->frame());
    PopTip *shown
        = TipManager::showTip(QStringLiteral("Here"), container, PopTip::Direction::automatic, anchor,
                              std::nullopt, false, 0, uik::UIFont::systemFont(14), Qt::black);
    const QRectF before = shown->frame();
    anchor->setFrame(anchor->frame().translated(0, -40));
    EXPECT_EQ(shown->frame(), before.translated(0, -40));
    // Once it has gone, the view moves without it.
    shown->hide();
    anchor->setFrame(anchor->frame().translated(0, 40));
}

TEST_F(TipsTest, NoTextShowsTheGenericTip)
{
    PopTip *shown = tip(std::nullopt, std::nullopt, 0);
    EXPECT_FALSE(shown->text().isEmpty());
    EXPECT_EQ(shown->text(), getLocalizedString(QStringLiteral("Tip.Generic")));
}

TEST_F(TipsTest, TapOutsideDismissesOnlyWhenAsked)
{
    PopTip *kept = tip(QStringLiteral("Kept"), std::nullopt, 0);
    kept->simulateTapOutside();
    EXPECT_FALSE(kept->isDismissed());
    PopTip *goes = TipManager::showTip(QStringLiteral("Goes"), container, PopTip::Direction::up, anchor,
                                       std::nullopt, true, 0, uik::UIFont::systemFont(14), Qt::black);
    goes->simulateTapOutside();
    EXPECT_TRUE(goes->isDismissed());
    EXPECT_LE(goes->frame().bottom(), anchor->frame().top() - 6 + 0.01);
}

} // namespace
