#include "social/relationships/relationship_time_frames.h"

#include <gtest/gtest.h>

using namespace velmorant;

namespace {

const QDateTime Now = QDateTime(QDate(2027, 3, 1), QTime(12, 0), Qt::UTC);
constexpr qint64 DayMs = 86400000;

QDateTime daysAgo(double days)
{
    return Now.addMSecs(-qint64(days * DayMs));
}

QList<QDateTime> downloads(std::initializer_list<double> daysBefore)
{
    QList<QDateTime> dates;
    for (double d : daysBefore)
        dates.append(daysAgo(d));
    return dates;
}

struct Frame
{
    int days;
    double daysAgo;
};

void expectFrames(const QList<RelationshipTimeFrame> &frames, const QList<Frame> &expected)
{
    ASSERT_EQ(frames.size(), expected.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].days, expected[i].days) << "frame " << i;
        EXPECT_EQ(frames[i].date, daysAgo(expected[i].daysAgo)) << "frame " << i;
    }
}

} // namespace

TEST(RelationshipTimeFrames, WorkedExamples)
{
    // The third best, (3 days from 1 day ago) scores 0.667 and is dropped; (60, 25) loses to (30, 25).
    expectFrames(RelationshipTimeFrames::build(downloads({0, 1, 6, 25}), Now), {{7, 6}, {30, 25}});
    // The third best scores 0.333 and stays.
    expectFrames(RelationshipTimeFrames::build(downloads({0, 2, 12, 33, 70}), Now),
                 {{3, 2}, {30, 33}, {60, 70}});
    // One date left: only its best length.
    const QList<RelationshipTimeFrame> one = RelationshipTimeFrames::build(downloads({0, 5}), Now);
    expectFrames(one, {{7, 5}});
    EXPECT_NEAR(one[0].score, 2.0 / 7.0, 1e-12);
}

TEST(RelationshipTimeFrames, FewerThanTwoDownloadsGiveTheFallbackAtNow)
{
    for (const QList<QDateTime> &dates : {QList<QDateTime>(), downloads({0.5})}) {
        const QList<RelationshipTimeFrame> frames = RelationshipTimeFrames::build(dates, Now);
        EXPECT_EQ(frames, (QList<RelationshipTimeFrame> {{7, Now, 0.0}, {30, Now, 0.0}}));
    }
}

TEST(RelationshipTimeFrames, AThirdFrameStaysUpToAScoreOf035)
{
    // 3 and 7 days start exactly at downloads; 30 days starts 10.5 days after its ideal start: 0.35.
    const double third = 30 - 0.35 * 30;
    const QList<RelationshipTimeFrame> kept = RelationshipTimeFrames::build(downloads({0, 3, 7, third}), Now);
    expectFrames(kept, {{3, 3}, {7, 7}, {30, third}});
    EXPECT_EQ(kept[2].score, 0.35);

    // One millisecond later, the start is just beyond 0.35 from its ideal: dropped.
    QList<QDateTime> later = downloads({0, 3, 7});
    later.append(daysAgo(third).addMSecs(1));
    const QList<RelationshipTimeFrame> dropped = RelationshipTimeFrames::build(later, Now);
    expectFrames(dropped, {{3, 3}, {7, 7}});
}

TEST(RelationshipTimeFrames, EqualScoresKeepTheOrderOfGeneration)
{
    // For 3 days, the download 1.5 days ago (after the ideal start) and the one 4.5 days ago (before it)
    // both score 0.5: the "after" candidate comes first and wins.
    expectFrames(RelationshipTimeFrames::build(downloads({0, 1.5, 4.5, 7}), Now), {{3, 1.5}, {7, 7}});
}
