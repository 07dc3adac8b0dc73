#include "platform/app/stored_choice_notification_center.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace velmorant;
using namespace velmorant::platform;
namespace Status = NotificationAuthorizationStatus;
namespace Option = NotificationAuthorizationOption;

namespace {
struct Answer
{
    std::atomic<bool> done = false;
    bool granted = false;
    QThread *thread = nullptr;
};

void request(StoredChoiceNotificationCenter &center, int options, Answer &answer)
{
    center.requestAuthorizationWithOptions(options, [&answer](bool granted, OptionalError) {
        answer.granted = granted;
        answer.thread = QThread::currentThread();
        answer.done = true;
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return answer.done.load(); }));
}
} // namespace

TEST(AppHostNotificationCenter, RequestsAreAnsweredFromTheStoredChoice)
{
    struct Case
    {
        int stored;
        bool quiet;
        bool granted;
        int storedAfter;
    };
    const Case cases[] = {
        {Status::notDetermined, true, true, Status::provisional},
        {Status::notDetermined, false, true, Status::authorized},
        {Status::provisional, false, true, Status::authorized},
        {Status::authorized, true, true, Status::authorized},
        {Status::denied, true, false, Status::denied},
        {Status::denied, false, false, Status::denied},
    };
    int index = 0;
    for (const Case &c : cases) {
        StoredChoiceNotificationCenter center(test::testHome()
                                              + QStringLiteral("/choice%1.json").arg(index++));
        if (c.stored != Status::notDetermined) {
            ASSERT_TRUE(center.setStoredStatus(c.stored));
        }
        Answer answer;
        request(center, Option::badge | Option::sound | Option::alert | (c.quiet ? Option::provisional : 0),
                answer);
        EXPECT_EQ(answer.granted, c.granted) << c.stored << c.quiet;
        EXPECT_EQ(center.storedStatus(), c.storedAfter) << c.stored << c.quiet;
        EXPECT_NE(answer.thread, QThread::currentThread());
    }
}

TEST(AppHostNotificationCenter, SettingsReportTheStoredChoiceAndNothingWhenUnreadable)
{
    const QString path = test::testHome() + QStringLiteral("/choice.json");
    StoredChoiceNotificationCenter center(path);
    std::atomic<int> reported = -1;
    center.getNotificationSettings([&](int status) { reported = status; });
    ASSERT_TRUE(test::processEventsUntil([&] { return reported != -1; }));
    EXPECT_EQ(reported, Status::notDetermined);

    ASSERT_TRUE(center.setStoredStatus(Status::ephemeral));
    reported = -1;
    center.getNotificationSettings([&](int status) { reported = status; });
    ASSERT_TRUE(test::processEventsUntil([&] { return reported != -1; }));
    EXPECT_EQ(reported, Status::ephemeral);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    EXPECT_EQ(center.storedStatus(), Status::notDetermined);
}
