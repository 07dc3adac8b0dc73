/*
 * Checks that the background URL scheme probe asks the installed opener on another thread and
 * hands back one list of answers on the main queue. The gated opener blocks each canOpenUrl until
 * release, so the test can look at the state both before and after the opener answers. The test
 * drains the virtual clock while the opener is gated and again after release, then puts back the
 * previous opener.
 */
#include "platform/app/url_scheme_probe.h"
#include "platform/foundation/url_opener.h"
#include "support/virtual_scheduler.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace velmorant;
using namespace std::chrono_literals;

namespace {

// An opener as slow as the desktop's: each answer waits until the test lets it go.
class GatedUrlOpener final : public platform::UrlOpener
{
public:
    bool canOpenUrl(const QUrl &url) override
    {
        std::unique_lock lock(m_mutex);
        m_askedOn = QThread::currentThread();
        // The predicate keeps the wait going through spurious wake-ups, and it lets the call pass
        // at once if release came first.
        m_released.wait(lock, [this] { return m_open; });
        // Only the second of the test's two URLs has this scheme, which gives the expected {false,
        // true}.
        return url.scheme() == QLatin1String("twitter");
    }
    void openUrl(const QUrl &) override { }

    // Polls rather than waiting on the condition with a time-out, which ThreadSanitizer cannot follow.
    QThread *waitUntilAsked()
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                // This returns null only after 60 seconds with no ask, and the caller's ASSERT_NE
                // turns that into a failure rather than a hang.
                if (m_askedOn || std::chrono::steady_clock::now() > deadline)
                    return m_askedOn;
            }
            std::this_thread::yield();
        }
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    QThread *m_askedOn = nullptr;
    bool m_open = false;
};

} // namespace

TEST(AppHostUrlSchemeProbe, TheCallerNeverWaitsAndTheAnswerComesOnceOnTheMainQueue)
{
    test::ScopedVirtualClock clock;
    auto opener = std::make_shared<GatedUrlOpener>();
    const auto previous = platform::UrlOpener::install(opener);

    QList<QList<bool>> answers;
    QThread *answeredOn = nullptr;
    platform::BackgroundUrlSchemeProbe().canOpenUrls(
        {QUrl(QStringLiteral("fb://")), QUrl(QStringLiteral("twitter://"))}, [&](const QList<bool> &canOpen) {
            answers.append(canOpen);
            answeredOn = QThread::currentThread();
        });

    // The call has returned although the opener has not answered yet, and it was asked elsewhere.
    QThread *askedOn = opener->waitUntilAsked();
    ASSERT_NE(askedOn, nullptr);
    EXPECT_NE(askedOn, QThread::currentThread());
    // Draining while the opener is still gated shows that no answer was queued early.
    clock->runPending();
    EXPECT_TRUE(answers.isEmpty());

    opener->release();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The answer is posted from the probe's own thread, which the virtual clock cannot drive, so
    // the test yields until something is pending.
    while (clock->pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    clock->runPending();
    // A second drain runs anything the first one queued, so a duplicate answer would show in
    // answers.size().
    clock->runPending();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first(), (QList<bool> {false, true}));
    EXPECT_EQ(answeredOn, QThread::currentThread());

    // Puts back the opener that was there before, so later tests do not get the gated one.
    platform::UrlOpener::install(previous);
}
