/*
 * Tests sendEmailToSupport under a virtual clock, a recording URL opener and "pt-BR" as the
 * preferred language. With a signed-in user it first writes a record under "emailToSupport", opens
 * the mail only after that write, and ends the subject with the record's key. Without a user, or
 * when the write gets no answer before the database's transfer time-out, it opens the mail once
 * with no key. subject() decodes the "subject" query item of an opened URL, and stored() reads the
 * records back through an administrator reference.
 */
#include "app_user_fixture.h"
#include "shell/catalogue/app_manager.h"
#include "shell/user/app_user_manager_swift.h"
#include "core/utils/utils.h"
#include "support/recording_url_opener.h"
#include "support/scoped_localization.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using platform::OptionalError;

class SupportEmailTest : public ::testing::Test, public test::AppUserFixture
{
protected:
    QString subject(int index = 0)
    {
        // QList::value returns a default QUrl past the end, so asking for a mail that was never
        // opened gives an empty subject rather than a crash.
        return QUrlQuery(opener->opened.value(index)).queryItemValue("subject", QUrl::FullyDecoded);
    }
    static QString expectedSubject(const std::optional<QString> &extra)
    {
        return EmailHelper::supportEmailSubject(AppUserManagerSwift::supportEmailContext(), extra);
    }
    QVariantMap stored()
    {
        QVariantMap value;
        administrator()
            ->reference("emailToSupport")
            .observeSingleEvent(
                [&](platform::DataSnapshot snapshot, OptionalError) { value = snapshot.value().toMap(); });
        // The snapshot callback runs only when the pending work is drained, so value is filled
        // before it is returned.
        clock->runPending();
        return value;
    }
    QString signIn()
    {
        std::shared_ptr<AppUser> user;
        AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
            Platform::none, {}, [&](std::shared_ptr<AppUser> answer, OptionalError) { user = answer; });
        // Without a signed-in user the answer is null and an empty uid is returned, which the
        // first test asserts against.
        clock->runPending();
        return user ? user->uid() : QString();
    }

    test::ScopedVirtualClock clock;
    test::ScopedRecordingUrlOpener opener;
    test::ScopedPreferredLanguages languages {QStringList {QStringLiteral("pt-BR")}};
};

TEST_F(SupportEmailTest, ASignedInUsersRequestIsStoredAndItsKeyEndsTheSubject)
{
    const QString uid = signIn();
    ASSERT_FALSE(uid.isEmpty());
    // Taken before the send: the expected record uses this one value for both "date" and
    // "timestamp", so the clock must not move before the write.
    const QString sentAt = QString::number(clock->nowMsecsSinceEpoch());
    AppUserManagerSwift::shared().sendEmailToSupport();
    EXPECT_TRUE(opener->opened.isEmpty()) << "the mail waits for the write";
    clock->runPending();

    const QVariantMap records = stored();
    ASSERT_EQ(records.size(), 1);
    const QString key = records.firstKey();
    const QString expected
        = QStringLiteral("{\"appId\":\"%1\",\"appVersion\":\"%2\",\"date\":%3,\"language\":\"pt-BR\","
                         "\"systemVersion\":\"%4\",\"timestamp\":%3,\"uid\":\"%5\"}")
              .arg(AppManager::shared().currentApp()->appId(), Utils::appVersion(), sentAt,
                   QSysInfo::productVersion(), uid);
    // QJsonObject keeps its keys sorted, so the compact form lists them alphabetically, as the
    // expected string does.
    EXPECT_EQ(
        QJsonDocument(QJsonObject::fromVariantMap(records.first().toMap())).toJson(QJsonDocument::Compact),
        expected.toUtf8());
    ASSERT_EQ(opener->opened.size(), 1);
    // The key is passed with a leading space, so the subject ends "…<system version> <key>)", as
    // the next check confirms.
    EXPECT_EQ(subject(), expectedSubject(" " + key));
    EXPECT_TRUE(subject().endsWith(QSysInfo::productVersion() + " " + key + ")"));
    EXPECT_TRUE(subject().contains(" for Twitter v"));
}

TEST_F(SupportEmailTest, WithoutAUserNothingIsStoredAndTheMailOpensAtOnce)
{
    AppUserManagerSwift::shared().sendEmailToSupport();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(subject(), expectedSubject(std::nullopt));
    EXPECT_TRUE(subject().endsWith(QSysInfo::productVersion() + ")"));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(SupportEmailTest, AWriteThatNeverAnswersStillOpensTheMailOnceAtTheTimeOut)
{
    signIn();
    database()->setReachable(false);
    AppUserManagerSwift::shared().sendEmailToSupport();
    // One millisecond before the transfer time-out nothing has opened. At the time-out exactly one
    // mail opens, and an hour later there is still only that one.
    clock->advance(database()->transferTimeout() - 1ms);
    EXPECT_TRUE(opener->opened.isEmpty());
    clock->advance(1ms);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(subject(), expectedSubject(std::nullopt)) << "no key after a failed write";
    clock->advance(1h);
    EXPECT_EQ(opener->opened.size(), 1);
}

} // namespace
} // namespace velmorant
