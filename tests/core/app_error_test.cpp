/*
 * Pins how errors are sorted into AppErrorKind by domain and code, how a user-facing message is
 * chosen, how the factory functions build errors, and how Qt network failures map into the same
 * scheme. The fixture installs a small localization with a distinct text per key, so each message
 * assertion shows which key and which table produced it. The Utils predicates are checked next to
 * errorKind because they look at the code alone, while errorKind also weighs the domain. One
 * network test maps Qt error values directly. Another sends real GETs to a just-closed local port
 * and to a malformed URL.
 */
#include "core/errors/app_error.h"
#include "core/utils/utils.h"
#include "platform/foundation/network_error.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "support/scoped_localization.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace velmorant;
using platform::UrlErrorDomain;

namespace {
// No classification rule names this domain, so rows that use it show what the code decides without
// any domain rule.
const QString kOtherDomain = QStringLiteral("some.other.domain");

// Texts of our own, so that a test shows which key and which lookup a message came from.
class AppErrorTest : public ::testing::Test
{
protected:
    // One language with two tables. The second table overrides only the permissions key. This lets
    // a test tell a lookup that honours the override table from one that reads only the main
    // table.
    test::ScopedLocalization l10n {
        {QStringLiteral("en")},
        {{QStringLiteral("en"), QStringLiteral("Velmorant"),
          test::tableTexts({{"Error.Text.NoInternetConnection", "offline"},
                            {"Error.Text.NoLogin", "sign in"},
                            {"Error.Text.NoPermissions", "permissions"}})},
         {QStringLiteral("en"), QStringLiteral("OverrideLocalizable"),
          test::tableTexts({{"Error.Text.NoPermissions", "overridden permissions"}})}}};
};

// Description defaults to empty and userInfo is left empty, so classification depends only on
// domain and code.
Error error(const QString &domain, qint64 code, const QString &description = {})
{
    return Error {domain, code, description, {}};
}
} // namespace

TEST_F(AppErrorTest, ClassifiesByDomainAndCodeFirstMatchWinning)
{
    struct Case
    {
        QString domain;
        qint64 code;
        AppErrorKind kind;
    };
    // The same code in different domains shows that the domain is weighed first. -1001 is a
    // timeout in AppErrorDomain but no connection in UrlErrorDomain, and -1014 means permissions
    // only in AppErrorDomain.
    const Case cases[] = {
        {AppErrorDomain, -1001, AppErrorKind::internetConnectionTimeout},
        {UrlErrorDomain, -1001, AppErrorKind::noInternetConnection},
        {kOtherDomain, -999, AppErrorKind::other},
        {kOtherDomain, -1000, AppErrorKind::noInternetConnection},
        {kOtherDomain, -1009, AppErrorKind::noInternetConnection},
        {AppErrorDomain, -1009, AppErrorKind::noInternetConnection},
        {kOtherDomain, -1010, AppErrorKind::other},
        {kOtherDomain, -1013, AppErrorKind::authentication},
        {platform::TwitterKitLoginErrorDomain, 7, AppErrorKind::authentication},
        {platform::TwitterKitLoginErrorDomain, -1005, AppErrorKind::noInternetConnection},
        {AppErrorDomain, -1014, AppErrorKind::permissions},
        {kOtherDomain, -1014, AppErrorKind::other},
        {AppErrorDomain, 1, AppErrorKind::other},
        {AppErrorDomain, 134060, AppErrorKind::other},
    };
    // The streamed domain and code identify the failing row, since the loop gives no other
    // context.
    for (const Case &c : cases)
        EXPECT_EQ(errorKind(error(c.domain, c.code)), c.kind) << c.domain.toStdString() << " " << c.code;
}

TEST_F(AppErrorTest, OlderTestsLookAtTheCodeAloneInAnyDomain)
{
    // The same error counts as a permission error for the Utils check but as other for errorKind,
    // because the Utils check ignores the domain.
    EXPECT_TRUE(Utils::isPermissionError(error(kOtherDomain, -1014)));
    EXPECT_EQ(errorKind(error(kOtherDomain, -1014)), AppErrorKind::other);

    EXPECT_TRUE(Utils::isAuthenticationError(error(kOtherDomain, -1013)));
    // Code 1 in TwitterKitLoginErrorDomain is not an authentication error for the Utils check,
    // though errorKind classifies code 7 in that domain as authentication.
    EXPECT_FALSE(Utils::isAuthenticationError(error(platform::TwitterKitLoginErrorDomain, 1)));

    for (qint64 code : {-1000, -1001, -1009})
        EXPECT_TRUE(Utils::isNoInternetConnectionError(error(kOtherDomain, code))) << code;
    // Codes next to the connection codes, and zero, do not count as connection errors, even in the
    // app's own domain.
    for (qint64 code : {-999, -1010, 0})
        EXPECT_FALSE(Utils::isNoInternetConnectionError(error(AppErrorDomain, code))) << code;
}

TEST_F(AppErrorTest, UserMessagePrefersTheMessageErrorsOwnTextThenTheKindsMessage)
{
    // An error made from a message yields that message verbatim. An empty message yields no
    // message, and a foreign error's description is not used as its message.
    EXPECT_EQ(userMessage(Utils::errorWithMessage(QStringLiteral("No profile yet"))),
              QStringLiteral("No profile yet"));
    EXPECT_EQ(userMessage(Utils::errorWithMessage(QString())), std::nullopt);
    EXPECT_EQ(userMessage(error(kOtherDomain, 1, QStringLiteral("not ours"))), std::nullopt);

    // Without a message of its own, the kind's text is used. Timeout and no-connection share the
    // offline text, and the other kind gives none.
    EXPECT_EQ(userMessage(error(AppErrorDomain, -1001)), QStringLiteral("offline"));
    EXPECT_EQ(userMessage(error(UrlErrorDomain, -1001)), QStringLiteral("offline"));
    EXPECT_EQ(userMessage(error(platform::TwitterKitLoginErrorDomain, 42)), QStringLiteral("sign in"));
    EXPECT_EQ(userMessage(error(AppErrorDomain, -1014)), QStringLiteral("permissions"));
    EXPECT_EQ(userMessage(error(kOtherDomain, -1010)), std::nullopt);
}

TEST_F(AppErrorTest, MadeErrorsCarryTheKindsCodeAndMessageAndClassifyBack)
{
    struct Case
    {
        AppErrorKind kind;
        qint64 code;
        QString description;
    };
    // Each kind maps to one code in AppErrorDomain and carries its localized text as the
    // description. Classifying the made error must give the kind back, so the codes and the
    // classification rules must stay in step.
    const Case cases[] = {
        {AppErrorKind::noInternetConnection, -1009, QStringLiteral("offline")},
        {AppErrorKind::internetConnectionTimeout, -1001, QStringLiteral("offline")},
        {AppErrorKind::authentication, -1013, QStringLiteral("sign in")},
        {AppErrorKind::permissions, -1014, QStringLiteral("permissions")},
        {AppErrorKind::other, 0, QString()},
    };
    for (const Case &c : cases) {
        const Error made = initWithErrorKind(c.kind);
        EXPECT_EQ(made.domain, AppErrorDomain);
        EXPECT_EQ(made.code, c.code);
        EXPECT_EQ(made.description, c.description);
        EXPECT_EQ(errorKind(made), c.kind) << int(c.kind);
    }
    // The other kind has no message, which is why its made error has an empty description.
    EXPECT_EQ(message(AppErrorKind::other), std::nullopt);
}

TEST(AppErrorMessages, AMissingKeyGivesAnEmptyMessageButTheOlderLookupGivesTheKey)
{
    // A table with no entries for the only language. It is installed here alone, since this test
    // uses TEST rather than the fixture.
    test::ScopedLocalization empty {{QStringLiteral("en")},
                                    {{QStringLiteral("en"), QStringLiteral("Velmorant"), {}}}};
    // message() turns a missing key into an empty string, but the userInfo lookup in
    // errorPermissions falls back to the key itself.
    EXPECT_EQ(message(AppErrorKind::authentication), QString());
    EXPECT_EQ(Utils::errorPermissions().userInfo.value(UserMessageKey).toString(),
              QStringLiteral("Error.Text.NoPermissions"));
}

TEST_F(AppErrorTest, OlderFactoriesMakeTheAppsCodes)
{
    // errorWithMessage uses code 1 and errorDatabase uses 134060. The first test shows errorKind
    // treats both as other.
    const std::pair<Error, qint64> cases[] = {
        {Utils::errorWithMessage(QStringLiteral("x")), 1},
        {Utils::errorInternetConnectionTimeout(), -1001},
        {Utils::errorAuthentication(), -1013},
        {Utils::errorPermissions(), -1014},
        {Utils::errorDatabase(), 134060},
    };
    for (const auto &[made, code] : cases) {
        EXPECT_EQ(made.domain, AppErrorDomain);
        EXPECT_EQ(made.code, code);
        // Of these five factories, only errorPermissions fills userInfo.
        EXPECT_EQ(made.userInfo.isEmpty(), code != -1014) << code;
    }
    EXPECT_EQ(Utils::errorWithMessage(QStringLiteral("x")).localizedDescription(), QStringLiteral("x"));
    EXPECT_EQ(errorKind(Utils::errorInternetConnectionTimeout()), AppErrorKind::internetConnectionTimeout);
    // The older lookup: the override table wins.
    EXPECT_EQ(Utils::errorPermissions().userInfo,
              (QVariantMap {{UserMessageKey, QStringLiteral("overridden permissions")}}));
}

TEST(AppErrorIdentity, SameErrorNeedsTheSameDomainCodeDescriptionAndUserInfo)
{
    const Error base {AppErrorDomain, -1001, QStringLiteral("late"), {{QStringLiteral("k"), 1}}};
    EXPECT_TRUE(isSameError(base, base));
    // isSameError compares all four fields. Each block starts from a fresh copy of base, so only
    // one field differs at a time.
    Error other = base;
    other.domain = kOtherDomain;
    EXPECT_FALSE(isSameError(base, other));
    other = base;
    other.code = -1009;
    EXPECT_FALSE(isSameError(base, other));
    other = base;
    other.description = QStringLiteral("later");
    EXPECT_FALSE(isSameError(base, other));
    other = base;
    other.userInfo.insert(QStringLiteral("k"), 2);
    EXPECT_FALSE(isSameError(base, other));
}

TEST(AppErrorNetwork, QtNetworkErrorsClassifyByTheirMappedCode)
{
    using E = QNetworkReply::NetworkError;
    // Each Qt error is mapped and then checked with both errorKind and the Utils predicate, so the
    // two must agree for these mapped codes.
    const std::pair<E, AppErrorKind> cases[] = {
        {E::TimeoutError, AppErrorKind::noInternetConnection},
        {E::HostNotFoundError, AppErrorKind::noInternetConnection},
        {E::ConnectionRefusedError, AppErrorKind::noInternetConnection},
        {E::RemoteHostClosedError, AppErrorKind::noInternetConnection},
        {E::TemporaryNetworkFailureError, AppErrorKind::noInternetConnection},
        {E::OperationCanceledError, AppErrorKind::other},
        {E::ProtocolUnknownError, AppErrorKind::other},
        {E::SslHandshakeFailedError, AppErrorKind::other},
        {E::ContentNotFoundError, AppErrorKind::other},
        {E::AuthenticationRequiredError, AppErrorKind::other},
    };
    for (const auto &[qtError, kind] : cases) {
        const OptionalError mapped = platform::errorFromNetworkError(qtError, QStringLiteral("failed"));
        // ASSERT rather than EXPECT, because the next lines dereference the mapped error.
        ASSERT_TRUE(mapped) << qtError;
        EXPECT_EQ(errorKind(*mapped), kind) << qtError;
        EXPECT_EQ(Utils::isNoInternetConnectionError(*mapped), kind == AppErrorKind::noInternetConnection)
            << qtError;
    }
    // A Qt timeout maps to -1001 even with an empty message. The table classifies it as no
    // connection, so its domain cannot be AppErrorDomain, where -1001 would be the timeout kind.
    EXPECT_EQ(platform::errorFromNetworkError(E::TimeoutError, {})->code, -1001);
}

namespace {
/// The mapped error of a real GET, or none when it succeeded.
OptionalError fetch(const QUrl &url)
{
    // The manager lives on the stack, so the reply has to finish before this function returns; the
    // event loop below waits for that.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer guard; // only so that a broken test fails instead of hanging; a failure here is immediate
    guard.setSingleShot(true);
    // Aborting a reply emits finished, which quits the loop, so the guard turns a hang into an
    // ordinary failed fetch.
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(10000);
    // The reply may already be finished, for instance after an immediate failure. Skipping exec
    // avoids waiting for a finished signal that was already sent.
    if (!reply->isFinished())
        loop.exec();
    // The error is copied out before the reply is queued for deletion.
    OptionalError error = platform::errorFromNetworkError(reply->error(), reply->errorString());
    reply->deleteLater();
    return error;
}
} // namespace

TEST(AppErrorNetwork, ARefusedConnectionIsNoConnectionAndAMalformedAddressIsNot)
{
    // Port 0 lets the system pick a free port. Closing it at once leaves a port nothing listens
    // on, so the GET is refused.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = server.serverPort();
    server.close();

    const OptionalError refused = fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(errorKind(*refused), AppErrorKind::noInternetConnection) << refused->code;

    // The scheme is misspelt and its colon is missing, so the request fails without any connection
    // attempt. The resulting code must not count as a connection error.
    const OptionalError malformed = fetch(QUrl(QStringLiteral("htp//127.0.0.1/x")));
    ASSERT_TRUE(malformed);
    EXPECT_EQ(errorKind(*malformed), AppErrorKind::other) << malformed->code;
    EXPECT_FALSE(Utils::isNoInternetConnectionError(*malformed)) << malformed->code;
}
