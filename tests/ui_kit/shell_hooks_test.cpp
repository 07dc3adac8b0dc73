/*
 * Tests that ShellHooks::install makes the given hooks the shared set and returns the set it
 * replaced, so installing that returned set restores the earlier state. The fake tab bar host
 * records each call as a word, and the fake login hook records the platform number and completes
 * at once.
 */
#include "support/uikit_fixture.h"
#include "ui_kit/hooks/shell_hooks.h"

using namespace velmorant;

namespace {

/// The fake tab bar the kit's tests install in place of the shell's.
class FakeTabBarHost final : public TabBarHost
{
public:
    QStringList calls;
    void enableTabBar(bool enabled) override { calls << (enabled ? "enable" : "disable"); }
    void hideTip() override { calls << "hideTip"; }
    void preloadFeaturesIfNeeded() override { calls << "preload"; }
    int tabCount() const override { return 4; }
    bool isInAppTabBar(const platform::uik::UIViewController &) const override { return true; }
};

TEST(ShellHooks, InstalledHooksAreSharedUntilTheNextInstallPutsTheOldOnesBack)
{
    auto tabs = std::make_shared<FakeTabBarHost>();
    ShellHooks fake;
    fake.tabBar = tabs;
    QStringList logins;
    fake.showLogin = [&](int platform, const QSet<QString> &, ShellHooks::LoginCompletion done) {
        logins << QString::number(platform);
        // Completing with no error is what the caller's completion below reads as signed in.
        done(std::nullopt);
    };
    ShellHooks previous = ShellHooks::install(fake);
    // No login hook was installed before this test, so the returned set has none.
    EXPECT_FALSE(previous.showLogin);
    bool signedIn = false;
    ShellHooks::shared().showLogin(3, {}, [&](std::optional<platform::Error> error) { signedIn = !error; });
    ShellHooks::shared().tabBar->enableTabBar(false);
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(logins, QStringList({"3"}));
    EXPECT_EQ(tabs->calls, QStringList({"disable"}));
    // Reinstalling the returned set drops the fake, so the shared tab bar is empty again.
    ShellHooks::install(previous);
    EXPECT_FALSE(ShellHooks::shared().tabBar);
}

} // namespace
