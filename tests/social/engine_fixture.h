#pragma once

// The download engine against the simulated service, with a half written for the tests: it downloads the
// queries it is given, records what the engine hands it, and can be told to fail a save or to start a
// second phase.

#include "core/statistics/statistics_helper_swift.h"
#include "social/engine/top_element_manager_twitter.h"
#include "support/recording_analytics.h"
#include "twitter_client_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <mutex>

namespace velmorant::test {

/// What the half saw of one admitted request: the engine asks for the address when it admits it.
struct Admission
{
    qint32 type = 0;
    RowId managedObject = 0;
    bool isFirstPage = true;
    int queuedAtAdmission = 0;
    int runningAtAdmission = 0;
};

/// What the half saw of one saved page.
struct SavedPage
{
    TwitterRequest request;
    int elements = 0;
    qint64 smallestId = 0;
    QDateTime downloadDate;
    bool isCurrent = true;
};

class TestHalf : public TopElementManagerTwitter
{
public:
    /// The first requests the half starts.
    QList<TwitterRequest> firstRequests;
    /// Page size asked of the ids and timeline queries.
    int idsPageSize = 500;
    int timelinePageSize = 100;
    /// A save of this type throws, so its waiting save fails.
    std::optional<qint32> failSaveOfType;
    /// The half's stop rule: a query ends after this many pages (0: no limit).
    int maxPagesPerQuery = 0;
    /// Requests of the second phase that parseData starts; none: parseData completes.
    QList<TwitterRequest> secondPhaseRequests;

    /// Starts a download; the callbacks are recorded and then passed on to those given (a manager's).
    quint64 start(const Profile &reference, ProgressHandler progressHandler = {},
                  CompletionHandler completionHandler = {})
    {
        setProfile(reference);
        return downloadDataWithProgressHandler(
            [this, progressHandler](float value, float increment, float maximum) {
                {
                    std::lock_guard lock(mutex);
                    progress.append({value, increment, maximum});
                }
                if (progressHandler)
                    progressHandler(value, increment, maximum);
            },
            [this, completionHandler](OptionalError error, bool isFatal) {
                {
                    std::lock_guard lock(mutex);
                    completions.append({error, isFatal});
                    completedOnMainThread = platform::MainQueue::isCurrent();
                }
                if (completionHandler)
                    completionHandler(std::move(error), isFatal);
            },
            [this] {
                for (const TwitterRequest &request : firstRequests)
                    startRequest(request);
                std::lock_guard lock(mutex);
                runningAfterStart = runningRequestCount();
                queuedAfterStart = queuedRequestCount();
            });
    }

    std::optional<QString> getRequestPathWithRequest(const TwitterRequest &request) override
    {
        {
            std::lock_guard lock(mutex);
            admissions.append({request.type, request.managedObject.value_or(-1), request.isFirstPage(),
                               queuedRequestCount(), runningRequestCount()});
            queueLabels.insert(labelOfRunningQueue());
        }
        const QString id = profile() ? profile()->profileID : QString();
        switch (request.type) {
        case TwitterRequest::referenceProfileTimeline:
            return platform::TwitterKit::shared().restAddress(
                QStringLiteral("/1.1/statuses/user_timeline.json?user_id=%1&include_rts=false&count=%2")
                    .arg(request.objectID.value_or(id))
                    .arg(timelinePageSize));
        case TwitterRequest::followers:
        case TwitterRequest::following:
            return TopElementManagerTwitter::getRequestPathWithRequest(request).value()
                + QStringLiteral("&count=%1").arg(idsPageSize);
        case TwitterRequest::userRelationship:
            return std::nullopt; // finished without being sent
        default:
            return TopElementManagerTwitter::getRequestPathWithRequest(request);
        }
    }

    void saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                               StoreContext &context) override
    {
        if (failSaveOfType == request.type)
            throw std::runtime_error("the page cannot be stored");
        SavedPage page {request, 0, 0, downloadDate(), isCurrentDownload(request)};
        if (result.isArray()) {
            page.elements = int(result.array().size());
            qint64 smallest = 0;
            for (const QJsonValue &tweet : result.array()) {
                const qint64 id = tweet.toObject().value(QLatin1String("id_str")).toString().toLongLong();
                smallest = smallest == 0 ? id : std::min(smallest, id);
            }
            page.smallestId = smallest;
        } else if (result.isObject()) {
            page.elements = int(result.object().value(QLatin1String("ids")).toArray().size());
        }
        {
            std::lock_guard lock(mutex);
            saved.append(page);
        }
        TopElementManagerTwitter::saveResultWithRequest(request, result, context);
    }

    bool startNextRequestWithPreviousRequest(const std::optional<TwitterRequest> &request,
                                             const QJsonDocument &result) override
    {
        if (request && maxPagesPerQuery > 0) {
            const auto key = std::pair(request->type, request->managedObject.value_or(-1));
            if (++downloadState<QMap<std::pair<qint32, RowId>, int>>()[key] >= maxPagesPerQuery)
                return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request,
                                                                                     QJsonDocument());
        }
        return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request, result);
    }

    void parseData() override
    {
        {
            std::lock_guard lock(mutex);
            ++parseDataCalls;
        }
        if (secondPhaseRequests.isEmpty()) {
            downloadCompletedWithFatalError(std::nullopt);
            return;
        }
        if (!startSecondPhase())
            return;
        for (const TwitterRequest &request : secondPhaseRequests)
            startRequest(request);
    }

    QString labelOfRunningQueue() const
    {
        const std::shared_ptr<platform::DispatchQueue> queue = taskQueue();
        return queue && queue->isCurrent() ? queue->label() : QStringLiteral("(not on the download's queue)");
    }

    struct Completion
    {
        OptionalError error;
        bool isFatal = false;
    };

    int completionCount() const
    {
        std::lock_guard lock(mutex);
        return int(completions.size());
    }

    mutable std::mutex mutex;
    QList<Admission> admissions;
    QList<SavedPage> saved;
    QList<Completion> completions;
    QList<std::tuple<float, float, float>> progress;
    QSet<QString> queueLabels;
    int parseDataCalls = 0;
    bool completedOnMainThread = false;
    int runningAfterStart = 0;
    int queuedAfterStart = 0;
};

/// The engine's tests: a signed-in demo account, its stored profile, fresh rate-limit slots and recorded
/// analytics.
class EngineTest : public TwitterClientTest
{
protected:
    void SetUp() override
    {
        TwitterClientTest::SetUp();
        signInDemo();
        half = newHalf();
        StatisticsHelperSwift::resetSharedInstanceForTesting(); // "a_userProfile" goes once per run
        const QString id = QString::number(sandbox->demoUserId());
        write([&](StoreContext &context) { reference = Profile::findOrCreateEntityInContext(context, id); });
    }

    void TearDown() override
    {
        // Requests left hanging end as lost connections, and their answers are handled, before the kit and
        // the service go away.
        sandbox->stopListening(sandbox::Host::Rest);
        spin([&] {
            return std::all_of(halves.begin(), halves.end(),
                               [](const auto &each) { return each->runningRequestCount() == 0; });
        });
        TwitterClientTest::TearDown();
    }

    bool waitForCompletion(TestHalf &half, int count = 1)
    {
        return spin([&] { return half.completionCount() >= count; });
    }

    /// Lets answers still on their way arrive, then settles the main queue.
    void drain()
    {
        spin([&] { return sandbox->requestsInFlight() == 0; });
        for (int i = 0; i < 20; ++i)
            spin([] { return true; });
    }

    /// A new half, answered for at the end of the test.
    std::shared_ptr<TestHalf> newHalf()
    {
        halves.append(std::make_shared<TestHalf>());
        return halves.last();
    }

    QList<std::shared_ptr<TestHalf>> halves;
    std::shared_ptr<TestHalf> half;
    Profile reference;
    ScopedRecordingAnalytics analytics;
};

} // namespace velmorant::test
