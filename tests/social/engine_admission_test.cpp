#include "engine_fixture.h"

using namespace velmorant;
using namespace velmorant::test;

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
