/*
 * Builds the video part of the long walk around one shared VideoWalk record that every step
 * captures. The filter step fills the row order. Each open step records its tap time and memory,
 * and each settle test stamps the first picture and tracks peak memory. The closing steps take the
 * final readings and print them. The steps must run in the order added, since later ones read what
 * earlier ones stored.
 */
#include "video_walk.h"

#include "platform/app/first_frame_report.h"
#include "platform/media/media_process.h"
#include "screens/detail/element_detail_view_controller.h"
#include "screens/top_posts/content_items_view_controller.h"
#include "social/model/attachment.h"
#include "social/model/database_helper.h"
#include "ui_kit/controls/ui_segmented_control_unselectable.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

namespace velmorant::walk {

namespace {

constexpr int Videos = 12;
/// The content-type filter's segment of the videos.
constexpr int VideoSegment = 2;

// Only the first of each of portrait, landscape and gif is moved ahead in the opening order; other
// stays in list order.
enum class Kind { portrait, landscape, gif, other };

/// What the walk watches, from step to step.
struct VideoWalk
{
    // Row indexes into the filtered list, filled once by the filter step's settle test.
    std::vector<qint64> rows;
    int opened = 0;
    QElapsedTimer sinceTap;
    bool pictureSeen = false;
    QStringList firstPictureMs;
    /// With the processes the app started, and of the app alone.
    struct Memory
    {
        // -1 marks a reading never taken and is printed as such.
        long before = -1;
        long playing = -1;
        long after = -1;
        long dozen = -1;
    } total, app;
};

std::shared_ptr<ContentItemsViewController> topTweets()
{
    return shown<ContentItemsViewController>();
}

/// The shape of a row's video, from the address of its file.
Kind kindOf(const ContentItem &item)
{
    std::optional<Attachment> video;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        if (item.media)
            video = Attachment::fetch(context, *item.media);
    });
    // A path containing /tweet_video/ counts as gif before the size is looked at, whatever its
    // width and height.
    const QString address = video ? video->url.value_or(QString()) : QString();
    if (address.contains(QLatin1String("/tweet_video/")))
        return Kind::gif;
    // Portrait only when strictly taller; a square clip counts as landscape, and a missing or zero
    // size as other.
    if (video && video->width > 0 && video->height > 0)
        return video->height > video->width ? Kind::portrait : Kind::landscape;
    return Kind::other;
}

/// The rows in the order the walk opens them: the first of each kind (portrait, landscape, GIF), then the
/// rest in the list's order.
std::vector<qint64> videoRows(const QList<RankedContentItem> &result)
{
    std::vector<std::pair<Kind, qint64>> videos;
    for (qsizetype row = 0; row < result.size(); ++row)
        if (result.at(row).contentItem.type == 2)
            videos.emplace_back(kindOf(result.at(row).contentItem), row);
    std::vector<qint64> order;
    // For example, kinds landscape, other, portrait, landscape at rows 0 to 3 give the order 2, 0,
    // 1, 3: portrait, then landscape, no gif, then the rest.
    for (const Kind kind : {Kind::portrait, Kind::landscape, Kind::gif}) {
        const auto first = std::find_if(videos.begin(), videos.end(),
                                        [kind](const auto &video) { return video.first == kind; });
        if (first != videos.end()) {
            order.push_back(first->second);
            videos.erase(first);
        }
    }
    for (const auto &video : videos)
        order.push_back(video.second);
    return order;
}

bool videoShown(VideoWalk &walk)
{
    const auto detail = shown<ElementDetailViewController>();
    platform::MediaPlayer *player = detail ? detail->player() : nullptr;
    if (!player || !player->isReadyForDisplay())
        return false;
    // Only the first ready check after a tap records its time, so the list gets at most one entry
    // per opened video.
    if (!std::exchange(walk.pictureSeen, true))
        walk.firstPictureMs << QString::number(walk.sinceTap.elapsed());
    return true;
}

} // namespace

void addVideoSteps(Steps &steps)
{
    // Shared ownership keeps the record alive for as long as any queued step still holds it.
    auto walk = std::make_shared<VideoWalk>();
    steps.push_back({[] {
                         const auto top = topTweets();
                         UISegmentedControlUnselectable *types
                             = top ? top->filterLeftSegmentedControl() : nullptr;
                         if (!types)
                             return false;
                         // Where something covers the filter (a prompt), the choice the tap would have made.
                         if (!uik::drive::tapSegment(*types, VideoSegment)) {
                             types->setSelectedSegmentIndex(VideoSegment);
                             types->sendActions(uik::UIControl::valueChanged);
                         }
                         return true;
                     },
                     [walk] {
                         const auto top = topTweets();
                         if (!top || top->isLoadingScreenVisible())
                             return false;
                         // The filter reloads the list at once.
                         if (walk->rows.empty())
                             walk->rows = videoRows(top->result());
                         // An empty order keeps the step unsettled until the walk's step limit,
                         // and every open step then skips.
                         return !walk->rows.empty();
                     },
                     2000});
    for (int video = 0; video < Videos; ++video) {
        steps.push_back({[walk, video] {
                             const auto top = topTweets();
                             if (!top || walk->rows.empty())
                                 return false;
                             const long total = platform::residentKilobytesWithChildren();
                             const long app = platform::residentKilobytes();
                             // before is read as the first video opens, and after as the second
                             // opens, that is back on the list after the first.
                             if (video == 0) {
                                 walk->total.before = total;
                                 walk->app.before = app;
                             } else if (video == 1) {
                                 walk->total.after = total;
                                 walk->app.after = app;
                             }
                             walk->pictureSeen = false;
                             walk->sinceTap.start();
                             chooseRow(*top->contentItemsTable(), *top,
                                       walk->rows.at(size_t(video) % walk->rows.size()));
                             ++walk->opened;
                             return true;
                         },
                         [walk, video] {
                             // The first video's memory at its highest while it plays.
                             if (video == 0) {
                                 // The peak is sampled on every poll until the first video shows
                                 // its picture and its look time has passed.
                                 walk->total.playing = std::max(walk->total.playing,
                                                                platform::residentKilobytesWithChildren());
                                 walk->app.playing
                                     = std::max(walk->app.playing, platform::residentKilobytes());
                             }
                             return videoShown(*walk);
                         },
                         video == 0 ? 1500 : 1000});
        // Each video is left with the back button, settled once the top tweets are on top again.
        steps.push_back({goBack, [] { return bool(topTweets()); }, 1000});
    }
    // The player process waits a while for a next video before it goes.
    steps.push_back({[walk] {
                         // With no video opened there is nothing to report, and both closing steps
                         // are skipped.
                         if (walk->opened == 0)
                             return false;
                         walk->total.dozen = platform::residentKilobytesWithChildren();
                         walk->app.dozen = platform::residentKilobytes();
                         return true;
                     },
                     {},
                     int(platform::MediaProcess::LingerTime.count()) + 2000});
    steps.push_back(
        {[walk] {
             if (walk->opened == 0)
                 return false;
             // Prints one line for memory with child processes and one for the app alone, each
             // with before, playing, after, dozen and the current reading.
             for (const auto &[prefix, memory, now] :
                  {std::tuple(VideoMemoryPrefix, walk->total, platform::residentKilobytesWithChildren()),
                   std::tuple(VideoAppMemoryPrefix, walk->app, platform::residentKilobytes())})
                 std::printf("%s%ld %ld %ld %ld %ld\n", prefix, memory.before, memory.playing, memory.after,
                             memory.dozen, now);
             std::printf("%s%s\n", VideoFirstPicturePrefix, qPrintable(walk->firstPictureMs.join(u' ')));
             std::fflush(stdout);
             return true;
         },
         {},
         0});
}

} // namespace velmorant::walk
