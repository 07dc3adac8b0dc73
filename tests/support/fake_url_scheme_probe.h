#pragma once

#include "platform/app/url_scheme_probe.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/url_opener.h"

#include <memory>
#include <utility>

namespace velmorant::test {

/// A scheme probe under the test's control. It answers from the URL opener installed when it answers: on
/// the next turn of the main queue, or, when `deferred`, only when the test calls answerAll().
class FakeUrlSchemeProbe final : public platform::UrlSchemeProbe,
                                 public std::enable_shared_from_this<FakeUrlSchemeProbe>
{
public:
    void canOpenUrls(const QList<QUrl> &urls, Completion completion) override
    {
        ++questions;
        m_waiting.append({urls, std::move(completion)});
        if (!deferred)
            platform::Scheduler::shared().post([self = weak_from_this()] {
                if (auto probe = self.lock())
                    probe->answerAll();
            });
    }

    /// Answers every question that is waiting, on the calling thread.
    void answerAll()
    {
        const auto waiting = std::exchange(m_waiting, {});
        for (const Question &question : waiting) {
            QList<bool> answers;
            for (const QUrl &url : question.urls)
                answers.append(platform::UrlOpener::shared().canOpenUrl(url));
            question.completion(answers);
        }
    }
    qsizetype waitingCount() const { return m_waiting.size(); }

    bool deferred = false;
    int questions = 0;

private:
    struct Question
    {
        QList<QUrl> urls;
        Completion completion;
    };
    QList<Question> m_waiting;
};

/// Installs a fake probe for the lifetime of the object and restores the previous one.
class ScopedFakeUrlSchemeProbe
{
public:
    ScopedFakeUrlSchemeProbe()
        : m_probe(std::make_shared<FakeUrlSchemeProbe>())
        , m_previous(platform::UrlSchemeProbe::install(m_probe))
    {
    }
    ~ScopedFakeUrlSchemeProbe() { platform::UrlSchemeProbe::install(m_previous); }
    ScopedFakeUrlSchemeProbe(const ScopedFakeUrlSchemeProbe &) = delete;
    ScopedFakeUrlSchemeProbe &operator=(const ScopedFakeUrlSchemeProbe &) = delete;

    FakeUrlSchemeProbe *operator->() { return m_probe.get(); }

private:
    std::shared_ptr<FakeUrlSchemeProbe> m_probe;
    std::shared_ptr<platform::UrlSchemeProbe> m_previous;
};

} // namespace velmorant::test
