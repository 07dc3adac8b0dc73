/*
 * Tests AppUserManager: loading the current user from the backend record and merging it with the
 * Twitter id known on the device, the single completion of a user read that may be late or
 * cancelled, terms-of-service consent by version, when sign-in asks Twitter, and time-outs on a
 * stalled backend. The fixture adds to AppUserFixture a scripted Twitter kit and a virtual clock
 * fixed at now. signInToBackend, seed and stored each run the clock's pending work, so their
 * answers are in before they return. seed and stored go through the administrator database, which
 * is not bound by the access rules.
 */
#include "app_user_fixture.h"
#include "core/errors/app_error.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using platform::DataSnapshot;
using platform::Error;
using platform::OptionalError;

/// Every answer a call got, so that a second one shows.
struct UserAnswers
{
    // Answers in call order; a size above one shows that a completion ran twice.
    QList<std::pair<std::shared_ptr<AppUser>, OptionalError>> answers;
    AppUserManager::UserCompletion completion()
    {
        // The lambda captures this, so the UserAnswers must outlive every call that got its
        // completion.
        return [this](std::shared_ptr<AppUser> user, OptionalError error) {
            answers.append({user, error});
        };
    }
};

/// A database whose reads wait until the test answers them; writes are recorded and succeed.
class HeldReadDatabase final : public platform::RealtimeDatabase
{
public:
    // Only the latest read completion is kept; the test calls it to answer at the moment it
    // chooses.
    ReadCompletion heldRead;
    QVariantMap writes;

protected:
    void writeValue(const QStringList &path, const QVariant &value, WriteCompletion completion) override
    {
        // Values are keyed by the joined path, for example {"user", uid} becomes "user/<uid>".
        writes.insert(path.join(u'/'), value);
        completion(std::nullopt);
    }
    void readValue(const QStringList &, const platform::QueryParameters &, ReadCompletion completion) override
    {
        // The read is never answered by the database itself, only by the test through heldRead.
        heldRead = std::move(completion);
    }
};

class AppUserManagerTest : public ::testing::Test, public test::AppUserFixture
{
protected:
    AppUserManagerTest()
    {
        // The previous kit is restored in the destructor, after which the base fixture undoes its
        // own installs.
        m_previousKit = platform::TwitterKit::install(kit);
        // Records created during a test get this instant as their date, which the tables compare
        // against.
        clock->setNow(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
    }
    ~AppUserManagerTest() override { platform::TwitterKit::install(m_previousKit); }

    AppUserManager &manager() { return AppUserManager::sharedInstance(); }

    QString signInToBackend()
    {
        std::optional<platform::BackendUser> user;
        // Returns an empty string when sign-in produced no user, which the callers assert against.
        platform::BackendAuth::shared().signInAnonymously(
            [&](std::optional<platform::BackendUser> answer, OptionalError) { user = answer; });
        clock->runPending();
        return user ? user->uid : QString();
    }
    void seed(const QString &path, const QVariant &value)
    {
        administrator()->reference(path).setValue(value);
        clock->runPending();
    }
    QVariant stored(const QString &path)
    {
        QVariant value;
        administrator()->reference(path).observeSingleEvent(
            [&](DataSnapshot snapshot, OptionalError) { value = snapshot.value(); });
        clock->runPending();
        return value;
    }

    // A fixed instant in milliseconds since the epoch, given to the virtual clock.
    static constexpr qint64 now = 1768478400123;
    test::ScopedVirtualClock clock;
    std::shared_ptr<test::ScriptedTwitterKit> kit = std::make_shared<test::ScriptedTwitterKit>();

private:
    std::shared_ptr<platform::TwitterKit> m_previousKit;
};

TEST_F(AppUserManagerTest, WithoutABackendUserTheLoadAnswersAtOnceWithNobody)
{
    UserAnswers load;
    manager().loadCurrentUserWithCompletionHandler(load.completion());
    ASSERT_EQ(load.answers.size(), 1);
    EXPECT_FALSE(load.answers[0].first);
    EXPECT_FALSE(load.answers[0].second);
    EXPECT_FALSE(manager().loggedInUser());
}

// The rule the rows trace: with no record, a new one gets now and any local Twitter id. The same
// id is left untouched. A different or missing stored id is replaced by the local one with date
// now. With no local id, the stored id is taken over unchanged.
TEST_F(AppUserManagerTest, TheStoredRecordIsMergedWithTheTwitterIdKnownHere)
{
    const qint64 earlier = 1700000000000;
    const QVariantMap mineStored {{"twitterId", "111"}, {"date", earlier}};
    struct Row
    {
        const char *what;
        QVariant stored; // null: no record
        QString twitterId; // empty: no Twitter session
        QVariantMap after;
        QString userTwitterId;
    };
    const Row rows[] = {
        {"no record, Twitter id known", {}, "111", {{"twitterId", "111"}, {"date", now}}, "111"},
        {"no record, no Twitter id", {}, "", {{"date", now}}, ""},
        {"the same Twitter id: nothing written", mineStored, "111", mineStored, "111"},
        {"another Twitter id: replaced",
         QVariantMap {{"twitterId", "222"}, {"date", earlier}},
         "111",
         {{"twitterId", "111"}, {"date", now}},
         "111"},
        {"no stored Twitter id: replaced",
         QVariantMap {{"date", earlier}, {"name", "x"}},
         "111",
         {{"twitterId", "111"}, {"date", now}},
         "111"},
        {"no Twitter id here: the stored one taken over",
         QVariantMap {{"twitterId", "222"}, {"date", earlier}},
         "",
         {{"twitterId", "222"}, {"date", earlier}},
         "222"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row logs out of both the manager and the Twitter session store so the previous
        // row's user and session are gone.
        manager().logout();
        kit->sessionStore().logOutUserID(QStringLiteral("111"));
        const QString uid = signInToBackend();
        ASSERT_FALSE(uid.isEmpty());
        if (!row.twitterId.isEmpty())
            kit->signIn(row.twitterId);
        // Seeding a null value leaves the rows that expect no record with none at that path.
        seed("user/" + uid, row.stored);

        UserAnswers load;
        manager().loadCurrentUserWithCompletionHandler(load.completion());
        clock->runPending();
        ASSERT_EQ(load.answers.size(), 1);
        EXPECT_FALSE(load.answers[0].second);
        const std::shared_ptr<AppUser> user = load.answers[0].first;
        ASSERT_TRUE(user);
        EXPECT_EQ(user, manager().loggedInUser());
        EXPECT_TRUE(user->isLoggedUser());
        EXPECT_EQ(user->uid(), uid);
        EXPECT_EQ(user->twitterId().value_or(QString()), row.userTwitterId);

        QVariantMap after = stored("user/" + uid).toMap();
        // The date is normalised to qint64 so the comparison does not depend on the numeric type
        // the database hands back.
        after["date"] = after.value("date").toLongLong();
        EXPECT_EQ(after, row.after);
    }
}

// The rows show that the manager's own time-out falls between 5 s and 25 s. Whether the read
// answers before or after it, the caller gets exactly one completion.
TEST_F(AppUserManagerTest, TheUserReadCompletesOnceWhateverAnswersItAndWhen)
{
    struct Row
    {
        const char *what;
        platform::Duration answerAfter;
        bool cancelled;
        qint64 expectedCode; // 0: the user
        bool userSet;
    };
    const Row rows[] = {
        {"answer in time", 5s, false, 0, true},
        {"answer after the time-out", 25s, false, AppErrorCode::internetConnectionTimeout, true},
        {"cancelled in time", 5s, true, 42, false},
        {"cancelled after the time-out", 25s, true, AppErrorCode::internetConnectionTimeout, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        manager().logout();
        const QString uid = signInToBackend();
        kit->signIn(QStringLiteral("111"));
        const auto embedded = database();
        auto held = std::make_shared<HeldReadDatabase>();
        held->setTransferTimeout(0s);
        // The held database replaces the embedded one until the end of this row; the helper's
        // reference is switched separately and restored at the row's end.
        test::ScopedService<platform::RealtimeDatabase> scoped(held);
        RemoteDatabaseHelper::sharedInstance().setRef(held->reference());

        UserAnswers load;
        manager().loadCurrentUserWithCompletionHandler(load.completion());
        // By 25 s the time-out has already answered the caller, so the held read's later answer
        // must not complete it again.
        clock->advance(row.answerAfter);
        ASSERT_TRUE(held->heldRead);
        if (row.cancelled)
            held->heldRead(DataSnapshot(),
                           Error {QStringLiteral("db"), 42, QStringLiteral("Cancelled."), {}});
        else
            held->heldRead(DataSnapshot(uid, QVariantMap {{"twitterId", "222"}}), std::nullopt);
        // An hour more fires any remaining timers, so a second completion would show up in the
        // count.
        clock->advance(1h);

        ASSERT_EQ(load.answers.size(), 1);
        EXPECT_EQ(load.answers[0].second.value_or(Error {}).code, row.expectedCode);
        EXPECT_EQ(bool(load.answers[0].first), row.expectedCode == 0);
        // A late but successful read still sets the logged-in user, even though the caller already
        // got the time-out; a cancelled read never sets it.
        EXPECT_EQ(bool(manager().loggedInUser()), row.userSet);
        // A late answer still writes the merged record.
        EXPECT_EQ(held->writes.value("user/" + uid).toMap().value("twitterId").toString(),
                  row.userSet ? "111" : "");
        RemoteDatabaseHelper::sharedInstance().setRef(embedded->reference());
    }
}

// requiredTOSVersion drops the last part of a version with three or more parts and keeps two-part
// versions. Consent is granted when any of the user's stored versions reaches the required one,
// comparing numerically part by part: "1.0.10" ≥ "1.0.2", but "2.0.9" < "2.1".
TEST_F(AppUserManagerTest, ConsentIsGrantedByAStoredVersionThatReachesTheRequiredOne)
{
    EXPECT_EQ(AppUserManager::requiredTOSVersion("1.0.2"), "1.0");
    EXPECT_EQ(AppUserManager::requiredTOSVersion("2.1"), "2.1");
    EXPECT_EQ(AppUserManager::requiredTOSVersion("1.0.2.7"), "1.0.2");

    struct Row
    {
        QString tosVersion;
        QStringList stored;
        bool granted;
    };
    const Row rows[] = {
        {"1.0.2", {"1.0.2"}, true},        {"1.0.2", {"1.0"}, true},      {"1.0.2", {"0.9.5"}, false},
        {"1.0.2", {"0.9", "1.0.2"}, true}, {"1.0.2", {}, false},          {"2.1", {"2.0.9"}, false},
        {"1.0.2.7", {"1.0.10"}, true},     {"1.0.2.7", {"1.0.1"}, false},
    };
    UserAnswers signIn;
    // Signing in with no provider gives a user whose uid the consent records are tied to.
    manager().ensureLoginWithAuthProvider(Platform::none, {}, signIn.completion());
    clock->runPending();
    ASSERT_EQ(signIn.answers.size(), 1);
    const QString uid = signIn.answers[0].first->uid();
    for (const Row &row : rows) {
        SCOPED_TRACE((row.tosVersion + " / " + row.stored.join(", ")).toStdString());
        setTOSVersion(row.tosVersion);
        QVariantMap consents;
        // Keys k0, k1, … only need to be distinct; matching is by uid and documentsVersion.
        for (qsizetype i = 0; i < row.stored.size(); ++i)
            consents.insert(QStringLiteral("k%1").arg(i),
                            QVariantMap {{"uid", uid}, {"documentsVersion", row.stored[i]}});
        // Another user's consent never counts.
        consents.insert("other", QVariantMap {{"uid", "someoneElse"}, {"documentsVersion", "9.9"}});
        // The whole userConsent node is replaced each row, so earlier rows' consents do not
        // remain.
        seed("userConsent", consents);

        QList<std::pair<bool, OptionalError>> answers;
        manager().getTOSConsentWithCompletionHandler([&](bool granted, OptionalError error) {
            answers.append({granted, error});
        });
        clock->runPending();
        ASSERT_EQ(answers.size(), 1);
        EXPECT_FALSE(answers[0].second);
        EXPECT_EQ(answers[0].first, row.granted);
    }
}

TEST_F(AppUserManagerTest, SigningInAsksTwitterOnlyWhenTheRecordOrTheSessionIsMissing)
{
    // A Twitter session from an earlier run, but no record loaded in this one: Twitter signs in again.
    kit->signIn(QStringLiteral("111"));
    UserAnswers first;
    // A saved session alone is not enough: with no record loaded in this run, the kit is asked to
    // sign in.
    manager().ensureLoginWithAuthProvider(Platform::twitter, {"publish"}, first.completion());
    clock->runPending();
    EXPECT_EQ(kit->logIns, 1);
    kit->approve(QStringLiteral("111"));
    clock->runPending();
    ASSERT_EQ(first.answers.size(), 1);
    ASSERT_TRUE(first.answers[0].first);
    EXPECT_EQ(first.answers[0].first->twitterId(), "111");
    EXPECT_EQ(analytics.usage().eventsNamed("v_login").size(), 1);
    EXPECT_EQ(analytics.usage().eventsNamed("a_login").size(), 1);

    // Both there: straight to the backend, which answers the current record.
    UserAnswers second;
    manager().ensureLoginWithAuthProvider(Platform::twitter, {}, second.completion());
    // Answered synchronously, without running the clock, because both the record and the session
    // are present.
    ASSERT_EQ(second.answers.size(), 1);
    EXPECT_EQ(second.answers[0].first, first.answers[0].first);
    EXPECT_EQ(kit->logIns, 1);

    // A failed Twitter sign-in goes to the caller once, with its error, and is counted.
    manager().logout();
    UserAnswers failed;
    manager().ensureLoginWithAuthProvider(Platform::twitter, {}, failed.completion());
    clock->runPending();
    // The denied sign-in reaches the caller, and the e_login event, as code -1013.
    kit->finish(
        platform::twitterKitLoginError(platform::TwitterKitLoginError::cancelled, QStringLiteral("Denied.")));
    clock->advance(1h);
    ASSERT_EQ(failed.answers.size(), 1);
    EXPECT_FALSE(failed.answers[0].first);
    EXPECT_EQ(failed.answers[0].second.value_or(Error {}).code, -1013);
    const auto errors = analytics.usage().eventsNamed("e_login");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].parameters.value("Code").toLongLong(), -1013);
    // After a failed Twitter sign-in, no backend user remains signed in.
    EXPECT_FALSE(platform::BackendAuth::shared().currentUser());
}

TEST_F(AppUserManagerTest, AStalledBackendFailsTheConsentCallsAtItsTransferTimeOut)
{
    UserAnswers signIn;
    manager().ensureLoginWithAuthProvider(Platform::none, {}, signIn.completion());
    clock->runPending();
    ASSERT_TRUE(manager().loggedInUser());
    // With the database unreachable, neither call can finish until the transfer time-out expires.
    database()->setReachable(false);

    QList<OptionalError> reads, saves;
    manager().getTOSConsentWithCompletionHandler([&](bool, OptionalError error) { reads.append(error); });
    manager().saveTOSConsentWithCompletionHandler([&](OptionalError error) { saves.append(error); });
    // One millisecond short of the time-out nothing has answered; the final millisecond fails both
    // calls together.
    clock->advance(database()->transferTimeout() - 1ms);
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_TRUE(saves.isEmpty());
    clock->advance(1ms);
    ASSERT_EQ(reads.size(), 1);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(reads[0].value_or(Error {}).code, platform::DatabaseErrorTimedOut);
    EXPECT_EQ(saves[0].value_or(Error {}).code, platform::DatabaseErrorTimedOut);
}

} // namespace
} // namespace velmorant
