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
    QPointer<PopTip> goes = TipManager::showTipWithText(QStringLiteral("Go"), container, anchor, 0, 3);
    clock->advance(3s);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
    QPointer<PopTip> stays = TipManager::showTipWithText(QStringLiteral("Stay"), container, anchor, 0, 0);
    EXPECT_FALSE(stays->duration());
    EXPECT_EQ(stays->font.fontName(), QStringLiteral("HelveticaNeue-Bold"));
    EXPECT_EQ(stays->bubbleColor, AppUI::color(AppUI::PaletteColor::tip));
    clock->advance(1h);
    EXPECT_TRUE(stays && !stays->isDismissed());
    EXPECT_EQ(TipManager::visibleTips(), QList<PopTip *> {stays.data()});
    // A tap on it dismisses it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stays.data(), &release);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());

    PopTip *usual = TipManager::showTipWithText(QStringLiteral("Usual"), container, anchor);
    EXPECT_EQ(usual->duration(), 12.0);
    EXPECT_EQ(usual->direction(), PopTip::Direction::automatic);
}

TEST_F(TipsTest, ATipWaitsUnseenWhileAnotherIsOnShowAndAppearsOnceThatOneIsClosed)
{
    // As on the top tweets screen: the collage button just above the tab bar's link tab, each with its
    // tip, the link tab's coming two seconds later and lifting the button half a second before.
    place(*container, QRectF(0, 0, 375, 667));
    auto *button = new uik::UIView(QRectF(299, 542, 56, 56));
    auto *linkTab = new uik::UIView(QRectF(300, 618, 75, 49));
    container->addSubview(button);
    container->addSubview(linkTab);
    QPointer<PopTip> collage = TipManager::showTipWithText(
        QStringLiteral("Make a collage of your best photos"), container, button);
    int lifts = 0;
    int drops = 0;
    QPointer<PopTip> link = TipManager::showTip(
        QStringLiteral("Discover our other app"), container, PopTip::Direction::up, linkTab, std::nullopt,
        false, 2, uik::UIFont::boldSystemFont(14), Qt::darkBlue,
        [&] {
            ++lifts;
            button->setFrame(button->frame().translated(0, -40));
        },
        [&] { ++drops; });
    ASSERT_TRUE(collage->hasAppeared());
    clock->advance(2s);
    // The action still runs on time; the tip itself waits, unseen, in the list of tips.
    EXPECT_EQ(lifts, 1);
    EXPECT_TRUE(link->isWaiting());
    EXPECT_FALSE(link->hasAppeared());
    EXPECT_TRUE(link->isHidden());
    EXPECT_EQ(TipManager::visibleTips(), (QList<PopTip *> {collage.data(), link.data()}));
    EXPECT_FALSE(collage->isHidden());

    // A click on the collage tip closes it; the link tip comes up in its place.
    ASSERT_TRUE(uik::drive::tapAt(*window, collage->mapTo(window.get(), collage->rect().center())));
    EXPECT_TRUE(!collage || collage->isDismissed());
    ASSERT_TRUE(link->hasAppeared());
    EXPECT_FALSE(link->isHidden());
    EXPECT_LE(link->frame().bottom(), linkTab->frame().top() - 6 + 0.01);
    EXPECT_EQ(TipManager::visibleTips(), QList<PopTip *> {link.data()});
    // It stays until tapped, however long the other had waited.
    clock->advance(1h);
    EXPECT_FALSE(link->isDismissed());
    EXPECT_EQ(drops, 0);

    // With the link tip on show a new collage tip waits in turn, and goes by its own duration only once
    // it has been seen.
    QPointer<PopTip> again = TipManager::showTipWithText(QStringLiteral("Again"), container, button, 0, 3);
    clock->advance(10s);
    EXPECT_TRUE(again->isWaiting());
    ASSERT_TRUE(uik::drive::tapAt(*window, link->mapTo(window.get(), link->rect().center())));
    EXPECT_EQ(drops, 1);
    ASSERT_TRUE(again->hasAppeared());
    clock->advance(2999ms);
    EXPECT_FALSE(again->isDismissed());
    clock->advance(1ms);
    EXPECT_TRUE(TipManager::visibleTips().isEmpty());
}

TEST_F(TipsTest, ATipLeftWaitingForOneWhoseContainerWentAppearsAllTheSame)
{
    auto *other = new uik::UIView(QRectF(0, 0, 375, 667));
    auto *otherAnchor = new uik::UIView(QRectF(10, 10, 40, 40));
    other->addSubview(otherAnchor);
    TipManager::showTipWithText(QStringLiteral("First"), other, otherAnchor, 0, 0);
    QPointer<PopTip> second = tip(QStringLiteral("Second"), std::nullopt, 0);
    EXPECT_TRUE(second->isWaiting());
    delete other;
    clock->runPending();
    EXPECT_TRUE(second->hasAppeared());
    // Hiding them all lets none of the waiting ones up on the way.
    PopTip *third = tip(QStringLiteral("Third"), std::nullopt, 0);
    ASSERT_TRUE(third->isWaiting());
    TipManager::hideAllTips();
    EXPECT_FALSE(third->hasAppeared());
    EXPECT_TRUE(third->isDismissed());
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
    kept->hide();
    PopTip *goes = TipManager::showTip(QStringLiteral("Goes"), container, PopTip::Direction::up, anchor,
                                       std::nullopt, true, 0, uik::UIFont::systemFont(14), Qt::black);
    goes->simulateTapOutside();
    EXPECT_TRUE(goes->isDismissed());
    EXPECT_LE(goes->frame().bottom(), anchor->frame().top() - 6 + 0.01);
}

} // namespace
