/*
 * Checks the drive helpers that tap controls in tests. A tap presses and releases at the control's
 * middle, through whatever view is hit there. When the tap cannot reach the control, the driver
 * reports a refusal message instead of failing the test. The Driver fixture collects refusals into
 * a list and restores the previous handler afterwards. Refusals replays each entry of refusalCases
 * against the same button and expects no touch events and exactly that entry's message.
 */
#include "support/uikit_fixture.h"

using namespace velmorant;
using namespace velmorant::platform::uik;

namespace {

/// A button on a shown screen, and the refusals the driver reports instead of failing the test.
class Driver : public test::UIKitTest
{
protected:
    // Swaps in a handler that collects refusal messages. Then places a 200 x 44 'Accept' button at
    // (20, 100) on the shown Root screen, logging touchDown and touchUpInside.
    Driver()
    {
        m_previous = drive::setRefusalHandler(
            [this](const QString &message, const std::source_location &) { refusals << message; });
        root = test::screen("Root");
        show(root);
        button = new UIButton(UIButton::ButtonType::custom);
        button->setTitle("Accept");
        button->setFrame(QRectF(20, 100, 200, 44));
        root->view()->addSubview(button);
        button->addAction(UIControl::touchDown, [this](UIControl &) { log << "down"; });
        button->addAction(UIControl::touchUpInside, [this](UIControl &) { log << "up inside"; });
    }
    // Restores the handler saved in the constructor, so tests outside this fixture see the
    // previous handler.
    ~Driver() override { drive::setRefusalHandler(m_previous); }

    std::shared_ptr<test::NamedScreen> root;
    UIButton *button = nullptr;
    QStringList log;
    QStringList refusals;

private:
    drive::RefusalHandler m_previous;
};

TEST_F(Driver, ATapPressesAndReleasesAtTheMiddleThroughWhatLiesOnTopThere)
{
    EXPECT_TRUE(drive::tap(*button));
    EXPECT_EQ(log, QStringList({"down", "up inside"}));

    // A view inside the control takes the touch on its way to the control.
    auto *badge = new UIView(QRectF(90, 12, 20, 20));
    // The button's middle is (100, 22) in its own coordinates. The badge spans 90..110 by 12..32,
    // so the badge is hit first.
    button->addSubview(badge);
    log.clear();
    EXPECT_TRUE(drive::tap(*button));
    EXPECT_EQ(log, QStringList({"down", "up inside"}));

    // Only the middle counts: a view over the control's edge leaves it reachable.
    root->view()->addSubview(new UIView(QRectF(20, 100, 40, 44)));
    // That view spans x 20..60, while the button's middle lies at x 120 in Root.
    log.clear();
    EXPECT_TRUE(drive::tap(*button));
    EXPECT_EQ(log, QStringList({"down", "up inside"}));
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
}

struct Refusal
{
    const char *name;
    std::function<void(UIButton &button, UIView &screen)> arrange;
    QString reason;
};

// The coordinates in the messages are the button's middle in the window: (20 + 200/2, 100 + 44/2)
// = (120, 122). When the button moves to x 300, the middle becomes (300 + 100, 122) = (400, 122),
// right of the 375-point window.
const Refusal refusalCases[] = {
    {"hidden", [](UIButton &b, UIView &) { b.setHidden(true); }, "UIButton 'Accept' in Root is hidden"},
    {"in a hidden view",
     [](UIButton &b, UIView &screen) {
         auto *group = new UIView(QRectF(0, 0, 375, 400));
         screen.addSubview(group);
         group->addSubview(&b);
         group->setHidden(true);
     },
     "UIButton 'Accept' in Root is hidden"},
    {"in a window not shown", [](UIButton &b, UIView &) { b.setParent(nullptr); },
     "UIButton 'Accept' is not on screen: its window is not shown"},
    {"no width", [](UIButton &b, UIView &) { b.setFrame(QRectF(20, 100, 0, 44)); },
     "UIButton 'Accept' in Root has no size (0 x 44)"},
    {"no height", [](UIButton &b, UIView &) { b.setFrame(QRectF(20, 100, 200, 0)); },
     "UIButton 'Accept' in Root has no size (200 x 0)"},
    {"covered by a later sibling",
     [](UIButton &, UIView &screen) { screen.addSubview(new UIView(QRectF(0, 90, 375, 100))); },
     "UIButton 'Accept' in Root is covered at (120, 122): a tap there reaches UIView in Root"},
    {"cut off by its superview",
     [](UIButton &b, UIView &screen) {
         // The strip is 10 points tall at y 100, so the button's middle at y 122 in Root lies
         // outside it.
         auto *strip = new UIView(QRectF(0, 100, 375, 10));
         screen.addSubview(strip);
         strip->addSubview(&b);
         b.setFrame(QRectF(20, 0, 200, 44));
     },
     "UIButton 'Accept' in Root is covered at (120, 122): a tap there reaches UIView in Root"},
    {"outside the window", [](UIButton &b, UIView &) { b.setFrame(QRectF(300, 100, 200, 44)); },
     "UIButton 'Accept' in Root lies outside its window: its middle is at (400, 122), the window is 375 x "
     "667"},
};

class Refusals : public Driver, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(Refusals, SendNothingAndNameTheControlAndTheReason)
{
    std::unique_ptr<UIButton> orphan;
    GetParam().arrange(*button, *root->view());
    // When arrange detached the button from every parent, no widget owns it any more, so the test
    // deletes it.
    if (!button->parentWidget())
        orphan.reset(button);
    EXPECT_FALSE(drive::tap(*button));
    EXPECT_EQ(refusals, QStringList {GetParam().reason});
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Taps, Refusals, ::testing::ValuesIn(refusalCases),
                         [](const ::testing::TestParamInfo<Refusal> &param) {
                             // Test names may hold only letters, digits and underscores, so spaces
                             // become underscores.
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
