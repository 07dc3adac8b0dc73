/*
 * Drives the app through a scripted tour when the environment variable is set. plan builds a queue
 * of steps, each an action, a settle test and a minimum look time. LongWalk polls that queue every
 * 10 ms: it acts on the front step, waits until the step has settled and been looked at long
 * enough, then drops it. When the queue is empty it stops polling and hands the window and the
 * line to reportFrameAndExit.
 */
#include "long_walk_report.h"

#include "platform/app/first_frame_report.h"
#include "platform/qtuikit/ui_window.h"
#include "screens/detail/user_detail_view_controller.h"
#include "screens/relationships/relationship_view_controller.h"
#include "screens/top_posts/content_items_view_controller.h"
#include "sharing/collage/collage_view_controller.h"
#include "sharing/wordcloud_screen/word_cloud_view_controller.h"
#include "shell/catalogue/app_feature.h"
#include "shell/launch/every_tab_report.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/photo_browser/photo_page_view.h"
#include "video_walk.h"
#include "walk_steps.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>

namespace velmorant {

namespace {
using namespace walk;

/// Often enough to time a video's first picture to the hundredth of a second.
constexpr int PollMs = 10;
/// A step that never settles is left after this long.
constexpr qint64 StepLimitMs = 30000;
// The first photo is shown by opening the tweet, so the loop below adds Photos - 1 = 45 next-photo
// steps.
constexpr int Photos = 46;
/// More than the word cloud offers; the steps past its themes do nothing.
constexpr int Themes = 40;
constexpr int Profiles = 5;

// A screen counts only while it is on top of the selected tab's navigation stack and no longer
// shows its loading screen.
template<class Screen> bool shownAndLoaded()
{
    const auto screen = shown<Screen>();
    return screen && !screen->isLoadingScreenVisible();
}

// Settled once the browser's current page has an image, so each photo step waits for its picture.
bool photoShown()
{
    const auto browser = shown<PhotoBrowserViewController>();
    return browser && browser->pageView()->imageView()->image().has_value();
}

Steps plan()
{
    Steps steps;
    steps.push_back({[] {
                         TabBarController::showFeature(AppFeature::lunderwick);
                         return true;
                     },
                     [] {
                         const auto top = shown<ContentItemsViewController>();
                         return top && !top->isLoadingScreenVisible() && !top->result().isEmpty();
                     },
                     1500});
    // Opens the first row whose item type is 1. With none, the step is skipped, and each photo
    // step after it skips too because no browser is shown.
    steps.push_back({[] {
                         const auto top = shown<ContentItemsViewController>();
                         if (!top)
                             return false;
                         const QList<RankedContentItem> &rows = top->result();
                         for (qsizetype row = 0; row < rows.size(); ++row)
                             if (rows.at(row).contentItem.type == 1) {
                                 chooseRow(*top->contentItemsTable(), *top, row);
                                 return true;
                             }
                         return false;
                     },
                     photoShown, 1000});
    for (int photo = 1; photo < Photos; ++photo)
        steps.push_back({[] {
                             const auto browser = shown<PhotoBrowserViewController>();
                             if (!browser || browser->currentIndex() + 1 >= browser->numberOfPhotos())
                                 return false;
                             browser->showNextPhoto();
                             return true;
                         },
                         photoShown, 400});
    // Leaving the browser must bring the top tweets back on top before the collage step can find
    // them.
    steps.push_back({goBack, [] { return bool(shown<ContentItemsViewController>()); }, 800});
    steps.push_back({[] {
                         const auto top = shown<ContentItemsViewController>();
                         if (top)
                             top->openCollage();
                         return bool(top);
                     },
                     [] { return bool(shown<CollageViewController>()); }, 4000});
    steps.push_back({goBack, [] { return bool(shown<ContentItemsViewController>()); }, 800});
    addVideoSteps(steps);

    steps.push_back({[] {
                         TabBarController::showFeature(AppFeature::wordCloud);
                         return true;
                     },
                     [] {
                         const auto cloud = shown<WordCloudViewController>();
                         return cloud && !cloud->isLoadingScreenVisible() && !cloud->variants().isEmpty();
                     },
                     2000});
    // Themes 1 to 39 are selected in turn. There is no settle test, so each is looked at for its
    // 1.5 s, and a theme index at or past the cloud's variant count skips the step.
    for (int theme = 1; theme < Themes; ++theme)
        steps.push_back({[theme] {
                             const auto cloud = shown<WordCloudViewController>();
                             if (!cloud || theme >= cloud->variants().size())
                                 return false;
                             uik::UICollectionView &variants = *cloud->variantCollectionView();
                             const uik::IndexPath path {0, theme};
                             // When the driver cannot select the item, the delegate is called
                             // directly as the selection would.
                             if (!uik::drive::select(variants, path))
                                 cloud->didSelectItem(variants, path);
                             return true;
                         },
                         {},
                         1500});

    steps.push_back({[] {
                         TabBarController::showFeature(AppFeature::followers);
                         return true;
                     },
                     shownAndLoaded<RelationshipViewController>, 1500});
    // Each of the first five rows opens a user detail and goes back, a pair of steps per row.
    for (int row = 0; row < Profiles; ++row) {
        steps.push_back({[row] {
                             const auto list = shown<RelationshipViewController>();
                             if (list)
                                 chooseRow(*list->relationshipTableView(), *list, row);
                             return bool(list);
                         },
                         [] { return bool(shown<UserDetailViewController>()); }, 2000});
        steps.push_back({goBack, [] { return bool(shown<RelationshipViewController>()); }, 500});
    }
    return steps;
}

// Walks the steps on a timer, then reports.
class LongWalk final : public QObject
{
public:
    // With the window as parent, the walk is deleted along with the window; m_window still guards
    // poll against a window already gone.
    explicit LongWalk(uik::UIWindow *window)
        : QObject(window)
        , m_window(window)
        , m_steps(plan())
    {
        m_timer.setInterval(PollMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll()
    {
        if (!m_window)
            return;
        if (m_steps.empty()) {
            m_timer.stop();
            platform::reportFrameAndExit(m_window, LongWalkLine);
            m_window->update();
            return;
        }
        const Step &step = m_steps.front();
        // An act that returns false drops the step on the same poll, so the next step acts on the
        // next poll 10 ms later.
        if (!m_started) {
            if (!step.act()) {
                m_steps.pop_front();
                return;
            }
            m_started = true;
            m_clock.restart();
            return;
        }
        const bool settled = !step.settled || step.settled();
        // Times count from the act. For example, a 400 ms step whose screen settles at 150 ms ends
        // at the first poll from 400 ms on; one that settles at 900 ms ends then; one that never
        // settles ends past 30 s.
        if ((settled && m_clock.elapsed() >= step.lookMs) || m_clock.elapsed() > StepLimitMs) {
            m_steps.pop_front();
            m_started = false;
        }
    }

    QPointer<uik::UIWindow> m_window;
    Steps m_steps;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_started = false;
};
} // namespace

void walkTheAppWhenAsked()
{
    if (!qEnvironmentVariableIsSet(LongWalkVariable))
        return;
    // The static flag lets only the first root change start the walk, run once openEveryTab calls
    // back; later root changes do nothing.
    uik::UIWindow::addRootChangeObserver([](uik::UIWindow &window) {
        static bool walking = false;
        if (!std::exchange(walking, true))
            openEveryTab(window, [window = QPointer<uik::UIWindow>(&window)] {
                if (window)
                    new LongWalk(window);
            });
    });
}

} // namespace velmorant
