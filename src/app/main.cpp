#include "core/app/app_delegate.h"
#include "core/app/app_life_manager.h"
#include "core/statistics/statistics_launch.h"
#include "platform/app/application.h"
#include "platform/app/application_main.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/bundle_info.h"
#include "platform/foundation/font_registry.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "shell/catalogue/app_feature.h"
#include "shell/catalogue/catalogue_probe.h"
#include "shell/deeplinks/deep_link_receiver.h"
#include "social/model/database_helper.h"
#include "social/twitter/twitter_lifecycle.h"
#include "ui_kit/base/base_view_controller_swift.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tracking/screen_tracker_receiver.h"

#include <QLoggingCategory>

namespace {

using namespace velmorant;

Q_LOGGING_CATEGORY(lcStartup, "velmorant.startup")

class DataModelStore final : public StoreStack
{
public:
    platform::OptionalError setupStore(const QString &path) override
    {
        return DatabaseHelper::setupStore(path);
    }
    void cleanUp() override { DatabaseHelper::cleanUp(); }
};

namespace uik = platform::uik;

// The app's look, set as launching ends.
class AppUIAppearance final : public AppearanceReceiver
{
public:
    void applicationDidFinishLaunching() override { AppUI::applicationDidFinishLaunching(); }
};

// An empty screen of a tab, until the tab bar builds the features' own screens.
class FeaturePlaceholder final : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("FeaturePlaceholderViewController")
};

void showDefaultTabs(uik::UIWindow &window)
{
    auto tabs = std::make_shared<uik::UITabBarController>();
    std::vector<std::shared_ptr<uik::UIViewController>> screens;
    for (const char *id : {"Followers", "Following", "WordCloud", "Dashboard"}) {
        const auto feature = AppFeature::initWithRawValue(QString::fromLatin1(id));
        const QString title
            = feature ? feature->localizedName().value_or(QString::fromLatin1(id)) : QString::fromLatin1(id);
        auto screen = std::make_shared<FeaturePlaceholder>();
        screen->setTitle(title);
        auto navigation = uik::UINavigationController::withRoot(screen);
        navigation->tabBarItem().setTitle(title);
        screens.push_back(navigation);
    }
    tabs->setViewControllers(screens);
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
}

// Until the launch sequence exists, the window shows the default tabs and runs the start-up routine itself
// once it is up.
std::shared_ptr<QWidget> makeMainWindow()
{
    auto window = std::make_shared<uik::UIWindow>();
    window->setWindowTitle(platform::BundleInfo::bundleName());
    // The screens are made on the first turn of the event loop, once launching has set the bars' look.
    platform::MainQueue::async([weak = std::weak_ptr<uik::UIWindow>(window)] {
        if (auto w = weak.lock())
            showDefaultTabs(*w);
    });
    platform::MainQueue::async([] {
        AppLifeManager::shared().startApplication([](platform::OptionalError error) {
            if (error)
                qCWarning(lcStartup, "Start-up failed: %s (%s %lld)", qPrintable(error->description),
                          qPrintable(error->domain), error->code);
            else
                qCInfo(lcStartup, "Start-up finished");
        });
    });
    return window;
}

std::shared_ptr<platform::ApplicationDelegate> makeAppDelegate()
{
    // Qt would silently draw another face for a family it lacks; the app refuses to start instead.
    const QStringList missingFonts = platform::FontRegistry::missingFamilies();
    if (!missingFonts.isEmpty())
        qFatal("Font families missing: %s (packages fonts-dejavu-core, fonts-urw-base35)",
               qPrintable(missingFonts.join(QStringLiteral(", "))));
    installStatistics();
    auto deepLinks = std::make_shared<SharedDeepLinkReceiver>();

    AppLifeManager::Dependencies dependencies;
    dependencies.store = std::make_shared<DataModelStore>();
    dependencies.catalogue = std::make_shared<CatalogueProbe>();
    dependencies.deepLinks = deepLinks;
    AppLifeManager::install(std::make_shared<AppLifeManager>(std::move(dependencies)));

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
    platform::ApplicationMainOptions options;
    options.makeDelegate = makeAppDelegate;
    options.makeWindow = makeMainWindow;
    return platform::applicationMain(argc, argv, options);
}
