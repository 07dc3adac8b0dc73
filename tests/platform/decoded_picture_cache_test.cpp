/*
 * Tests a keyed picture cache that runs a caller's decode closure only when nothing is kept or
 * under way for that key. A gated Decoder holds its first run open on a worker thread, so a second
 * ask arrives mid-decoding; run counts and shared bitmap cache keys then show whether work was
 * shared. The assertions treat the constructor's two numbers as a total byte bound and a largest
 * keepable picture, with keptBytes reporting the total held.
 */
#include "platform/app/decoded_picture_cache.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace velmorant::platform;

namespace {

// A picture of `bytes` bytes (32 bits a pixel, one row).
Image pictureOf(qsizetype bytes)
{
    // Width is bytes/4 so the image's size matches the request: 400 bytes gives a 100×1 ARGB32
    // image.
    QImage bitmap(int(bytes / 4), 1, QImage::Format_ARGB32);
    bitmap.fill(Qt::red);
    return Image(bitmap);
}

// A decoding that counts its runs and, when gated, stays under way until the gate opens.
struct Decoder
{
    // Atomic because obtain calls may run the closure on std::async threads.
    std::atomic<int> runs {0};
    qsizetype bytes = 400;
    std::promise<void> started;
    std::shared_future<void> gate;

    DecodedPictureCache::Decode decode()
    {
        return [this]() -> std::optional<Image> {
            // Only the first run blocks, and only when a gate is set, so started is set at most
            // once.
            if (++runs == 1 && gate.valid()) {
                started.set_value();
                gate.wait();
            }
            return pictureOf(bytes);
        };
    }
};

} // namespace

TEST(DecodedPictureCache, AskingForAPictureUnderWayWaitsForItAndDecodesNothing)
{
    DecodedPictureCache cache(10'000, 1'000);
    Decoder decoder;
    std::promise<void> open;
    decoder.gate = open.get_future().share();
    std::future<std::optional<Image>> first
        = std::async(std::launch::async, [&] { return cache.obtain(QStringLiteral("a"), decoder.decode()); });
    // Waiting here puts the second ask inside the span when the first decoding is still running.
    decoder.started.get_future().wait();
    std::future<std::optional<Image>> second
        = std::async(std::launch::async, [&] { return cache.obtain(QStringLiteral("a"), decoder.decode()); });
    open.set_value();
    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a && b);
    // Equal cache keys mean both callers hold the same QImage data, not two decodings.
    EXPECT_EQ(a->bitmap().cacheKey(), b->bitmap().cacheKey()) << "one decoding, shared";
    EXPECT_EQ(decoder.runs, 1);
    cache.obtain(QStringLiteral("a"), decoder.decode());
    EXPECT_EQ(decoder.runs, 1) << "kept";
}

TEST(DecodedPictureCache, KeepsSmallPicturesWithinItsBoundAndNeitherLargeOnesNorMisses)
{
    DecodedPictureCache cache(1'000, 500);
    // Uses a fresh Decoder per call and returns how many of the asks actually ran its decoding.
    const auto decodesOf = [&cache](const QString &key, qsizetype bytes, int asks) {
        Decoder decoder;
        decoder.bytes = bytes;
        for (int i = 0; i < asks; ++i)
            cache.obtain(key, decoder.decode());
        return decoder.runs.load();
    };
    EXPECT_EQ(decodesOf(QStringLiteral("small"), 400, 3), 1);
    // 600 bytes exceeds the per-picture limit of 500, so each ask decodes again and keptBytes
    // stays at 400.
    EXPECT_EQ(decodesOf(QStringLiteral("large"), 600, 2), 2) << "larger than a picture may be";
    EXPECT_EQ(cache.keptBytes(), 400);

    int misses = 0;
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(cache.obtain(QStringLiteral("missing"), [&misses] {
            ++misses;
            return std::optional<Image>();
        }));
    EXPECT_EQ(misses, 2) << "a miss is asked again: the picture may come";

    // Past the bound the least recently asked for goes: "small" was asked for after "other".
    EXPECT_EQ(decodesOf(QStringLiteral("other"), 400, 1), 1);
    // This ask refreshes "small"; "third" then brings the total to 1200 > 1000, evicting "other"
    // and leaving 800.
    EXPECT_EQ(decodesOf(QStringLiteral("small"), 400, 1), 0);
    EXPECT_EQ(decodesOf(QStringLiteral("third"), 400, 1), 1);
    EXPECT_EQ(cache.keptBytes(), 800);
    EXPECT_EQ(decodesOf(QStringLiteral("small"), 400, 1), 0);
    EXPECT_EQ(decodesOf(QStringLiteral("other"), 400, 1), 1) << "evicted";
}

TEST(DecodedPictureCache, ClearingForgetsWhatIsKeptAndWhatIsUnderWay)
{
    DecodedPictureCache cache(10'000, 1'000);
    Decoder before;
    cache.obtain(QStringLiteral("kept"), before.decode());
    std::promise<void> open;
    Decoder underWay;
    underWay.gate = open.get_future().share();
    std::future<std::optional<Image>> asked = std::async(
        std::launch::async, [&] { return cache.obtain(QStringLiteral("late"), underWay.decode()); });
    underWay.started.get_future().wait();

    // Clears while "late" is still decoding on the worker thread.
    cache.clear();
    EXPECT_EQ(cache.keptBytes(), 0);
    open.set_value();
    EXPECT_TRUE(asked.get()) << "the one who asked still gets the picture";
    EXPECT_EQ(cache.keptBytes(), 0) << "but a decoding from before the clear is not kept";

    Decoder after;
    cache.obtain(QStringLiteral("kept"), after.decode());
    cache.obtain(QStringLiteral("late"), after.decode());
    // Both keys decode afresh: "kept" was dropped and "late" was never stored.
    EXPECT_EQ(after.runs, 2);
}
