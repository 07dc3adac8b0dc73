#include "engine_fixture.h"

using namespace velmorant;
using namespace velmorant::test;
using sandbox::Fault;
using sandbox::FaultRule;

TEST_F(EngineTest, TwelveFirstPagesTenGoTwoWaitInOrderAndLaterPagesGoAhead)
{
    half->timelinePageSize = 20;
    half->maxPagesPerQuery = 2; // the half's stop rule ends each query after its second page
    for (int i = 0; i < 12; ++i)
        half->firstRequests.append(TwitterRequest(TwitterRequest::referenceProfileTimeline, RowId(i)));
    half->start(reference);
    ASSERT_TRUE(waitForCompletion(*half));
    drain();

    EXPECT_EQ(half->runningAfterStart, 10);
    EXPECT_EQ(half->queuedAfterStart, 2);
    EXPECT_EQ(half->runningRequestCount(), 0);
    EXPECT_FALSE(half->completions.first().error);
    EXPECT_EQ(sandbox->log().count(QStringLiteral("user_timeline")), 24);

    // First pages go in the order they were asked for, the two that waited last; the first later page
    // (an answer's next page) went out while both still waited.
    QList<RowId> firstPages;
    qsizetype firstLaterPage = -1;
    for (qsizetype i = 0; i < half->admissions.size(); ++i) {
        const Admission &admission = half->admissions[i];
        EXPECT_LE(admission.runningAtAdmission, TopElementManagerTwitter::maxRunningRequests);
        if (admission.isFirstPage)
            firstPages.append(admission.managedObject);
        else if (firstLaterPage < 0)
            firstLaterPage = i;
    }
    EXPECT_EQ(firstPages, (QList<RowId> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(firstLaterPage, 10);
    ASSERT_GE(firstLaterPage, 0);
    EXPECT_EQ(half->admissions[firstLaterPage].queuedAtAdmission, 2);
}

TEST_F(EngineTest, AnAnswerOfAnEarlierDownloadSavesWithItsOwnStateAndPagesNoFurther)
{
    // Download N's first page of followers hangs on the server for 10 s, N+1's for 20 s.
    sandbox->faults().add(FaultRule::sequence(
        QStringLiteral("followers/ids"),
        {Fault::latency(std::chrono::seconds(10)), Fault::latency(std::chrono::seconds(20))}));
    half->firstRequests = {TwitterRequest(TwitterRequest::followers)};
    const quint64 first = half->start(reference);
    ASSERT_TRUE(spin([&] { return sandbox->requestsInFlight() == 1; }));
    half->stopDownload(true);
    ASSERT_TRUE(waitForCompletion(*half));
    const QDateTime firstDate = clock->now();

    clock->setNow(firstDate.addSecs(3600));
    const quint64 second = half->start(reference);
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(spin([&] { return sandbox->requestsInFlight() == 2; }));

    // N's page arrives while N+1 waits for its own.
    clock->advance(std::chrono::seconds(10));
    ASSERT_TRUE(spin([&] {
        std::lock_guard lock(half->mutex);
        return half->saved.size() == 1;
    }));
    clock->advance(std::chrono::seconds(10));
    ASSERT_TRUE(waitForCompletion(*half, 2));
    drain();

    EXPECT_EQ(half->completionCount(), 2);
    EXPECT_FALSE(half->completions[1].error);
    ASSERT_EQ(half->saved.size(), 4); // N's one page, then N+1's three
    EXPECT_EQ(half->saved[0].request.downloadNumber, first);
    EXPECT_FALSE(half->saved[0].isCurrent);
    EXPECT_EQ(half->saved[0].downloadDate, firstDate);
    for (qsizetype i = 1; i < half->saved.size(); ++i) {
        EXPECT_EQ(half->saved[i].request.downloadNumber, second);
        EXPECT_EQ(half->saved[i].downloadDate, firstDate.addSecs(3600));
    }
    // N asked for no second page; N+1 paged to its end.
    EXPECT_EQ(sandbox->log().count(QStringLiteral("followers/ids")), 4);
    EXPECT_EQ(half->runningRequestCount(), 0);
}
