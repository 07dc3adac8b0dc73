#pragma once

#include "platform/dispatch/scheduler.h"
#include "platform/foundation/url_opener.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace velmorant::test {

/// Tells an opening's outcome as the desktop's opener does: never from inside the call, and with `after`
/// only once that much time has passed on the scheduler's clock, as a slow opener does.
inline void answerOpening(platform::UrlOpener::Outcome outcome, bool opens,
                          const std::optional<platform::Duration> &after)
{
    if (!outcome)
        return;
    auto answer = [outcome = std::move(outcome), opens] { outcome(opens); };
    if (after)
        platform::Scheduler::shared().postAfter(*after, std::move(answer));
    else
        platform::MainQueue::async(std::move(answer));
}

/// A URL opener that opens nothing: it records the URLs it is asked to open and answers canOpenUrl from
/// a set of schemes the test declares installed (web pages always). It reports, on the main queue, that a
/// program took a URL, or with `opens` off that none did, as the desktop's opener does without a browser;
/// with `answersAfter` only once that much time has passed on the scheduler's clock, as a slow opener does.
class RecordingUrlOpener final : public platform::UrlOpener
{
public:
    bool canOpenUrl(const QUrl &url) override
    {
        const QString scheme = url.scheme().toLower();
        return scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || installedSchemes.contains(scheme);
    }
    void openUrl(const QUrl &url) override { opened.append(url); }
    void openUrlReporting(const QUrl &url, Outcome outcome) override
    {
        opened.append(url);
        answerOpening(std::move(outcome), opens, answersAfter);
    }

    QSet<QString> installedSchemes;
    QList<QUrl> opened;
    bool opens = true;
    std::optional<platform::Duration> answersAfter;
};

/// Installs a recording opener for the lifetime of the object and restores the previous one.
class ScopedRecordingUrlOpener
{
public:
    ScopedRecordingUrlOpener()
        : m_opener(std::make_shared<RecordingUrlOpener>())
        , m_previous(platform::UrlOpener::install(m_opener))
    {
    }
    ~ScopedRecordingUrlOpener() { platform::UrlOpener::install(m_previous); }
    ScopedRecordingUrlOpener(const ScopedRecordingUrlOpener &) = delete;
    ScopedRecordingUrlOpener &operator=(const ScopedRecordingUrlOpener &) = delete;

    RecordingUrlOpener *operator->() { return m_opener.get(); }
    RecordingUrlOpener &opener() { return *m_opener; }

private:
    std::shared_ptr<RecordingUrlOpener> m_opener;
    std::shared_ptr<platform::UrlOpener> m_previous;
};

} // namespace velmorant::test
