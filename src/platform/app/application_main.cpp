#include "application_main.h"

#include "application.h"
#include "first_frame.h"
#include "first_frame_report.h"
#include "instance_channel.h"
#include "launch_request.h"
#include "launch_screen.h"
#include "lifecycle_tracker.h"
#include "platform/dispatch/scheduler.h"
#include "platform/files/app_folders.h"
#include "platform/foundation/bundle_info.h"
#include "platform/foundation/font_registry.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <cstdio>
#include <utility>
#include <vector>

namespace velmorant::platform {

namespace {
std::shared_ptr<QWidget> plainWindow()
{
    auto window = std::make_shared<QMainWindow>();
    window->setWindowTitle(BundleInfo::bundleName());
    window->resize(375, 667);
    return window;
}

QVariantMap launchOptions(const LaunchRequest &request)
{
    QVariantMap options;
    if (request.url)
        options.insert(LaunchOptionsUrlKey, *request.url);
    if (request.shortcutType)
        options.insert(LaunchOptionsShortcutItemKey, *request.shortcutType);
    return options;
}

// A request reaches the app the way the system hands it over: the URL first, then the quick action.
void deliver(Application &application, const LaunchRequest &request)
{
    if (request.url)
        application.handleOpenUrl(*request.url);
    if (request.shortcutType)
        application.handleShortcutItem(ShortcutItem {*request.shortcutType, *request.shortcutType, {}});
}

void raise(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void setApplicationNames()
{
    QCoreApplication::setApplicationName(BundleInfo::bundleName());
    QCoreApplication::setApplicationVersion(BundleInfo::shortVersion());
}
} // namespace

int applicationMain(int argc, char **argv, const ApplicationMainOptions &options)
{
    // A later start only hands its request over, so it does so before it connects to a display: it needs
    // none, and a link can be given to the running app from any terminal.
    LaunchRequest request;
    QString socketPath;
    {
        QCoreApplication handOver(argc, argv);
        setApplicationNames();
        request = LaunchRequest::fromArguments(QCoreApplication::arguments());
        socketPath = options.instanceSocketPath.isEmpty() ? InstanceChannel::defaultSocketPath()
                                                          : options.instanceSocketPath;
        qint64 runningPid = 0;
        if (InstanceChannel::sendToRunningInstance(socketPath, request, 3000, &runningPid)) {
            // Said on the terminal, since this start shows no window of its own.
            std::fprintf(stderr,
                         "%s is already running on the data folder %s (process %lld); handed the request to "
                         "it.\n",
                         qPrintable(BundleInfo::bundleName()), qPrintable(AppFolders::dataRoot()),
                         static_cast<long long>(runningPid));
            return 0;
        }
    }

    // The first screen has text; the fonts are read while the window and its launch screen are made,
    // fontconfig's part from now on (not before: the hand-over's application would wait for it as it ends).
    FontRegistry::prepareInBackground();
    QApplication qtApplication(argc, argv);
    FontRegistry::loadInBackground();
    setApplicationNames();
    QGuiApplication::setDesktopFileName(BundleInfo::bundleIdentifier());

    // From here on, what the first screen's frame does not need waits for it (FirstFrame::whenPainted).
    FirstFrame::expect();
    auto application = std::make_shared<Application>();
    Application::install(application);
    InstanceChannel channel(socketPath);
    channel.listen();

    // The window shows its launch screen at once, as the phone does while the app launches: a window that
    // needs neither fonts nor pictures, painted before any of the app's own work.
    std::shared_ptr<QWidget> window = options.makeWindow ? options.makeWindow() : plainWindow();
    std::shared_ptr<ApplicationDelegate> delegate;
    std::unique_ptr<LifecycleTracker> tracker;
    // Requests from later starts wait until launching has finished, like the launch's own.
    bool launched = false;
    std::vector<LaunchRequest> laterRequests;
    QObject::connect(&qtApplication, &QCoreApplication::aboutToQuit,
                     [&application] { application->handleTermination(); });
    QObject::connect(&channel, &InstanceChannel::requestReceived, &qtApplication,
                     [&](const LaunchRequest &later) {
                         raise(window.get());
                         if (launched)
                             deliver(*application, later);
                         else
                             laterRequests.push_back(later);
                     });

    const auto finishLaunching = [&] {
        delegate = options.makeDelegate ? options.makeDelegate() : nullptr;
        if (!delegate)
            delegate = std::make_shared<ApplicationDelegate>();
        application->setDelegate(delegate);
        delegate->setWindow(window);
        application->finishLaunching(launchOptions(request));
        tracker = std::make_unique<LifecycleTracker>(*application);
        tracker->update();
        FirstFrame::watch(window.get());
        if (window && options.showFirstScreen)
            options.showFirstScreen(*window);
        // The first screen has text. Drawn before the fonts' worker is done, it would read fontconfig's
        // configuration and the fonts once more beside it and then wait for Qt's database all the same. The
        // wait comes after the work the screen's appearance queued (the launch's start, which goes on
        // beside it) and before the screen's painting, which Qt queues behind every task.
        MainQueue::async([] { FontRegistry::waitForBackgroundLoad(); });
        deliver(*application, request);
        launched = true;
        for (const LaunchRequest &later : std::exchange(laterRequests, {}))
            deliver(*application, later);
    };
    if (window) {
        whenLaunchScreenShown(*window, finishLaunching);
        // Installed last, the report's watcher hears of the paint first: the benchmark's line comes before
        // launching goes on.
        reportFirstFrameWhenAsked(window.get());
        window->show();
    } else {
        finishLaunching();
    }

    const int status = QApplication::exec();
    tracker.reset();
    application->setDelegate(nullptr);
    return status;
}

} // namespace velmorant::platform
