/*
 * Tests the notification center that keeps the user's permission choice in a JSON file. FakeAsker
 * stands in for the permission dialog: its questions wait in a queue until the test answers them.
 * The tests cover the decision table of stored status against requested options, one shared
 * question for full requests made while a question is open, completions running off the test
 * thread, the real dialog as a layer of the app's window, settings read back from the stored file
 * (an unreadable one counting as not determined), and owner-only modes on the file and its folder.
 */
#include "platform/app/stored_choice_notification_center.h"
#include "platform/files/app_folders.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_window.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace velmorant;
using namespace velmorant::platform;
namespace Status = NotificationAuthorizationStatus;
namespace Option = NotificationAuthorizationOption;

namespace {
// `done` is atomic because completions run on another thread. granted and thread are written
// before done is set, and read only after done is seen.
struct RequestAnswer
{
    std::atomic<bool> done = false;
    bool granted = false;
    QThread *thread = nullptr;
};

// The user, played by the test: a question waits until the test answers it.
class FakeAsker final : public NotificationPermissionAsker
{
public:
    // Notes whether it was asked on the main thread and queues the answer callback for the test to
    // call later.
    void askForPermission(Answer answer) override
    {
        askedOnMainThread = QThread::currentThread() == qApp->thread();
        questions.append(std::move(answer));
    }
    QList<Answer> questions;
    bool askedOnMainThread = false;
};

void request(StoredChoiceNotificationCenter &center, int options, RequestAnswer &answer)
{
    // The completion sets done last, so the other fields are complete once done is seen.
    center.requestAuthorizationWithOptions(options, [&answer](bool granted, OptionalError) {
        answer.granted = granted;
        answer.thread = QThread::currentThread();
        answer.done = true;
    });
}

constexpr int kFull = Option::badge | Option::sound | Option::alert;
// The full set plus provisional, which never makes the center ask the user.
constexpr int kQuiet = kFull | Option::provisional;
} // namespace

TEST(AppHostNotificationCenter, AFullRequestAsksTheUserUnlessAChoiceIsStored)
{
    struct Case
    {
        int stored;
        int options;
        std::optional<bool> userAllows; // none: the user is not asked
        bool granted;
        int storedAfter;
    };
    // Quiet requests never ask: from notDetermined they store provisional, and otherwise they keep
    // what is stored. A full request asks when the stored status is notDetermined or provisional,
    // and stores authorized or denied from the answer. Authorized grants and denied refuses either
    // kind without asking.
    const Case cases[] = {
        {Status::notDetermined, kQuiet, std::nullopt, true, Status::provisional},
        {Status::notDetermined, kFull, true, true, Status::authorized},
        {Status::notDetermined, kFull, false, false, Status::denied},
        {Status::provisional, kFull, true, true, Status::authorized},
        {Status::provisional, kQuiet, std::nullopt, true, Status::provisional},
        {Status::authorized, kQuiet, std::nullopt, true, Status::authorized},
        {Status::authorized, kFull, std::nullopt, true, Status::authorized},
        {Status::denied, kQuiet, std::nullopt, false, Status::denied},
        {Status::denied, kFull, std::nullopt, false, Status::denied},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", options " << c.options);
        auto asker = std::make_shared<FakeAsker>();
        StoredChoiceNotificationCenter center(
            test::testHome() + QStringLiteral("/choice%1.json").arg(index++), asker);
        // notDetermined is what a fresh file reports, so it is not written.
        if (c.stored != Status::notDetermined) {
            ASSERT_TRUE(center.setStoredStatus(c.stored));
        }
        RequestAnswer answer;
        request(center, c.options, answer);
        if (c.userAllows) {
            ASSERT_TRUE(test::processEventsUntil([&] { return !asker->questions.isEmpty(); }));
            EXPECT_TRUE(asker->askedOnMainThread);
            // Nothing is answered or stored while the user thinks it over.
            EXPECT_FALSE(answer.done);
            EXPECT_EQ(center.storedStatus(), c.stored);
            // takeFirst removes the question, so the later isEmpty check catches any second
            // question.
            asker->questions.takeFirst()(*c.userAllows);
        }
        ASSERT_TRUE(test::processEventsUntil([&] { return answer.done.load(); }));
        EXPECT_TRUE(asker->questions.isEmpty());
        EXPECT_EQ(answer.granted, c.granted);
        EXPECT_EQ(center.storedStatus(), c.storedAfter);
        // The completion did not run on the test thread.
        EXPECT_NE(answer.thread, QThread::currentThread());
    }
}

TEST(AppHostNotificationCenter, RequestsDuringTheQuestionShareTheOneAnswer)
{
    auto asker = std::make_shared<FakeAsker>();
    StoredChoiceNotificationCenter center(test::testHome() + QStringLiteral("/choice.json"), asker);
    RequestAnswer first;
    RequestAnswer second;
    request(center, kFull, first);
    ASSERT_TRUE(test::processEventsUntil([&] { return !asker->questions.isEmpty(); }));
    // This full request arrives while the first question is still open, so it joins that question.
    request(center, kFull, second);
    RequestAnswer quiet;
    request(center, kQuiet, quiet);
    // A quiet request meanwhile is granted at once, and the user is still asked only once.
    ASSERT_TRUE(test::processEventsUntil([&] { return quiet.done.load(); }));
    // Three requests, and still only one question.
    EXPECT_EQ(asker->questions.size(), 1);

    asker->questions.takeFirst()(true);
    // The one answer completes both full requests.
    ASSERT_TRUE(test::processEventsUntil([&] { return first.done && second.done; }));
    EXPECT_TRUE(first.granted);
    EXPECT_TRUE(second.granted);
    EXPECT_EQ(center.storedStatus(), Status::authorized);
}

TEST(AppHostNotificationCenter, TheQuestionIsALayerOfTheAppsWindowAndAnswersWhatTheUserTappedOnce)
{
    uik::UIWindow main;
    main.makeKeyAndVisible();
    // The question is a visible child window of the main window, found by its object name.
    const auto findQuestion = [&main]() -> uik::UIWindow * {
        for (auto *layer : main.findChildren<uik::UIWindow *>(QStringLiteral("NotificationPermissionDialog")))
            if (layer->isVisible())
                return layer;
        return nullptr;
    };
    // Matches a visible button by its normal-state title.
    const auto button = [](uik::UIWindow &layer, const QString &title) -> uik::UIButton * {
        for (auto *candidate : layer.findChildren<uik::UIButton *>())
            if (candidate->titleForState(uik::UIControl::normal) == title && candidate->isVisible())
                return candidate;
        return nullptr;
    };
    const struct
    {
        QString tapped;
        bool allowed;
    } cases[] = {{QStringLiteral("Allow"), true}, {QStringLiteral("Don\u2019t Allow"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tapped.toStdString());
        QList<bool> answers;
        NotificationPermissionDialog().askForPermission([&](bool allowed) { answers.append(allowed); });
        uik::UIWindow *question = nullptr;
        uik::UIButton *choice = nullptr;
        // Polls until both the question and the wanted button have appeared.
        ASSERT_TRUE(test::processEventsUntil([&] {
            question = findQuestion();
            return question && (choice = button(*question, c.tapped)) != nullptr;
        }));
        // Nothing but the app's window is on the desktop: the question cannot be closed apart from it.
        EXPECT_TRUE(question->isLayer());
        // Apart from the main window, no visible top-level widget may exist.
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_TRUE(widget == &main || !widget->isVisible()) << widget->metaObject()->className();
        // The question lies entirely within the main window.
        EXPECT_TRUE(main.rect().contains(question->geometry()));
        ASSERT_TRUE(uik::drive::tap(*choice));
        ASSERT_TRUE(test::processEventsUntil([&] { return findQuestion() == nullptr; }));
        // Deferred deletions run before the answers are compared.
        uik::drive::flushDeferredDeletes();
        // One tap gives exactly one answer.
        EXPECT_EQ(answers, QList<bool> {c.allowed});
    }
}

TEST(AppHostNotificationCenter, SettingsReportTheStoredChoiceAndNothingWhenUnreadable)
{
    const QString path = test::testHome() + QStringLiteral("/choice.json");
    // Constructed without an asker; these checks only read and set the stored choice.
    StoredChoiceNotificationCenter center(path);
    std::atomic<int> reported = -1;
    // -1 marks "not yet reported", since the report arrives through a callback.
    center.getNotificationSettings([&](int status) { reported = status; });
    ASSERT_TRUE(test::processEventsUntil([&] { return reported != -1; }));
    EXPECT_EQ(reported, Status::notDetermined);

    // An ephemeral choice is stored and reported back unchanged.
    ASSERT_TRUE(center.setStoredStatus(Status::ephemeral));
    reported = -1;
    center.getNotificationSettings([&](int status) { reported = status; });
    ASSERT_TRUE(test::processEventsUntil([&] { return reported != -1; }));
    EXPECT_EQ(reported, Status::ephemeral);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    // Once the file holds non-JSON, the stored status reads as notDetermined rather than failing.
    EXPECT_EQ(center.storedStatus(), Status::notDetermined);
}

TEST(AppHostNotificationCenter, TheStoredChoiceIsTheUsersAlone)
{
    // As the app writes it: in its preferences folder, made by this first write, under the usual umask.
    const mode_t previousMask = ::umask(022);
    // With no path, the center keeps its file in the app's preferences folder.
    StoredChoiceNotificationCenter center;
    RequestAnswer answer;
    // A quiet request writes provisional without asking, and that is the first write that creates
    // the folder.
    request(center, kQuiet, answer);
    ASSERT_TRUE(test::processEventsUntil([&] { return answer.done.load(); }));
    ::umask(previousMask);

    const QString folder = AppFolders::preferencesFolder();
    const QString file = folder + QStringLiteral("/notification-permission.json");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(center.storedStatus(), Status::provisional);
    const auto othersAndGroup = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(file) & othersAndGroup, QFile::Permissions());
    // Neither the file nor the folder it created has any group or other permission bits, even
    // under umask 022.
    EXPECT_EQ(QFile::permissions(folder) & othersAndGroup, QFile::Permissions());
}
