#include "core/app/app_delegate.h"
#include "core/app/app_life_manager.h"
#include "core/statistics/statistics_launch.h"
#include "platform/app/application.h"
#include "platform/app/application_main.h"
#include "platform/app/asset_catalog.h"
#include "platform/app/first_frame.h"
#include "platform/app/heap_policy.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/bundle_info.h"
#include "platform/foundation/font_registry.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_window.h"
#include "screens/app_scenes.h"
#include "screens/walk/long_walk_report.h"
#include "shell/deeplinks/deep_link_receiver.h"
#include "shell/launch/app_life_dependencies.h"
#include "shell/launch/every_tab_report.h"
#include "shell/launch/launch_pictures.h"
#include "shell/launch/launch_report.h"
#include "shell/launch/shell_setup.h"
#include "social/twitter/twitter_lifecycle.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tracking/screen_tracker_receiver.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

namespace {

using namespace velmorant;

namespace uik = platform::uik;

// The app's look, set as launching ends. The bars' texture is drawn once the window's first frame is
// painted: that frame (the splash screen) has no bar, and the launch's later screens come after it.
class AppUIAppearance final : public AppearanceReceiver
{
public:
    void applicationDidFinishLaunching() override
    {
        platform::FirstFrame::whenPaintedOrNow([] { AppUI::applicationDidFinishLaunching(); });
    }
};

// The window's launch screen: the splash screen's colour, which the phone shows while the app launches.
std::shared_ptr<QWidget> makeMainWindow()
{
    uik::UIDevice::setProfile(uik::DeviceProfile::fromEnvironment());
    auto window = std::make_shared<uik::UIWindow>();
    window->setWindowTitle(platform::BundleInfo::bundleName());
    auto *launchScreen = new uik::UIView(window->bounds());
    launchScreen->setObjectName(QStringLiteral("launchScreen"));
    launchScreen->setBackgroundColor(AppUI::color(AppUI::PaletteColor::primary));
    window->addSubview(launchScreen);
    return window;
}

// The storyboard's first screen, the splash screen, takes the launch screen's place and runs the launch to
// the tab bar.
void showFirstScreen(QWidget &mainWindow)
{
    auto &window = static_cast<uik::UIWindow &>(mainWindow);
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    registerAppScenes(storyboard);
    installShellHooks();
    connectAppUser();
    reportRootFrameWhenAsked(QStringLiteral("TabBarController"));
    openEveryTabWhenAsked();
    walkTheAppWhenAsked();
    // Desktops that do not take the icon from the installed .desktop file take it from the window. Drawing
    // it loads the SVG reader, which the first screen does not need, and is done beside the main thread.
    platform::FirstFrame::whenPainted([] {
        platform::DispatchQueue::runInBackground([] {
            if (const auto icon = platform::AssetCatalog::image(QStringLiteral("AppIcon")))
                platform::MainQueue::async([bitmap = icon->bitmap()] {
                    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(bitmap)));
                });
        });
    });
    delete window.findChild<uik::UIView *>(QStringLiteral("launchScreen"), Qt::FindDirectChildrenOnly);
    // Key first, so that the splash screen appears as it becomes the root: the launch's start it queues then
    // runs before the screen's first painting.
    window.makeKeyAndVisible();
    window.setRootViewController(storyboard->instantiateInitial());
}

std::shared_ptr<platform::ApplicationDelegate> makeAppDelegate()
{
    // The launch's pictures are decoded beside the main thread once the launch screen is on view, while the
    // first screen is made; the bars' look waits for the first of them.
    prefetchLaunchPictures();
    // Qt would silently draw another face for a family it lacks; the app refuses to go on instead, as soon
    // as its window shows (the check reads the whole font database, which the first frame does not need).
    platform::FirstFrame::whenPainted([] {
        const QStringList missingFonts = platform::FontRegistry::missingFamilies();
        if (!missingFonts.isEmpty())
            qFatal("Font families missing: %s (packages fonts-dejavu-core, fonts-urw-base35, "
                   "fonts-noto-cjk, fonts-noto-color-emoji)",
                   qPrintable(missingFonts.join(QStringLiteral(", "))));
    });
    installStatistics();
    auto deepLinks = std::make_shared<SharedDeepLinkReceiver>();

    AppLifeManager::install(std::make_shared<AppLifeManager>(appLifeDependencies(deepLinks)));

    AppDelegate::Receivers receivers = AppDelegate::Receivers::coreDefaults();
    receivers.deepLinks = deepLinks;
    receivers.screenTracker = std::make_shared<ScreenTrackerLifecycle>();
    receivers.appearance = std::make_shared<AppUIAppearance>();
    auto twitter = std::make_shared<TwitterLifecycle>();
    receivers.twitter = twitter;
    // On the desktop the user comes back from the browser's sign-in page by activating the window.
    platform::Application::shared().addStateObserver(
        [twitter](platform::Application::State, platform::Application::State current) {
            if (current == platform::Application::State::active)
                twitter->applicationDidBecomeActive();
            else
                twitter->applicationWillResignActive();
        });
    return std::make_shared<AppDelegate>(std::move(receivers));
}

} // namespace

int main(int argc, char **argv)
{
    platform::heap_policy::keepLargeBlocksOutOfTheHeap();
    platform::ApplicationMainOptions options;
    options.makeDelegate = makeAppDelegate;
    options.makeWindow = makeMainWindow;
    options.showFirstScreen = showFirstScreen;
    return platform::applicationMain(argc, argv, options);
}
