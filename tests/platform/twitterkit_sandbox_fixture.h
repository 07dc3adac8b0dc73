#pragma once

// The sign-in kit against the simulated Twitter service over 127.0.0.1, on the virtual clock, with an
// in-memory keychain and a browser stand-in. Shared by the kit's tests and the Twitter client's.

#include "platform/foundation/url_opener.h"
#include "platform/keychain/in_memory_keychain.h"
#include "platform/keychain/keychain.h"
#include "platform/twitterkit/twitter_kit.h"
#include "sandbox/twitter_sandbox.h"
#include "support/recording_url_opener.h"
#include "support/virtual_scheduler.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace velmorant::test {

/// Runs the event loop and the virtual clock's due work, after `eachTurn` when given, until the condition
/// holds; fails the test when it does not within a generous real-time guard (it never waits for a time-out
/// of the code under test).
inline bool spinUntil(VirtualScheduler &clock, const std::function<bool()> &condition,
                      std::chrono::milliseconds guardTime = std::chrono::seconds(20),
                      const std::function<void()> &eachTurn = {})
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > guardTime.count()) {
            ADD_FAILURE() << "the condition did not come true";
            return false;
        }
        if (eachTurn)
            eachTurn();
        clock.runPending();
        if (condition())
            break;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

/// Runs the event loop until the condition holds, moving the virtual clock on by a second only while
/// nothing but a wait on it is left (the network runs in real time meanwhile). There is no real-time guard:
/// a request that hangs ends with the kit's own time-out, and `maxAdvances` bounds the virtual waits.
inline bool spinOnVirtualTime(VirtualScheduler &clock, const std::function<bool()> &condition,
                              int maxAdvances = 600)
{
    int advances = 0;
    while (!condition()) {
        clock.runPending();
        if (condition())
            break;
        if (clock.pendingCount() > 0) {
            if (++advances > maxAdvances) {
                ADD_FAILURE() << "the condition did not come true within " << maxAdvances
                              << " virtual seconds";
                return false;
            }
            clock.advance(std::chrono::seconds(1));
            continue;
        }
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

/// The system browser as the sign-in sees it: it loads the authorization page and follows its redirect
/// back to the app's listener, or keeps the page (a PIN page, an abandoned page). It never runs scripts.
/// With `opens` off there is no browser: a page is noted, not loaded, and reported as not opened. With
/// `answersAfter` the report comes only once that much time has passed on the scheduler's clock.
class BrowserStandIn final : public platform::UrlOpener
{
public:
    BrowserStandIn() { m_network.setProxy(QNetworkProxy::NoProxy); }

    bool canOpenUrl(const QUrl &url) override { return url.scheme().startsWith(QLatin1String("http")); }
    void openUrl(const QUrl &url) override
    {
        opened.append(url);
        if (followLinks && opens)
            load(url);
    }
    void openUrlReporting(const QUrl &url, Outcome outcome) override
    {
        openUrl(url);
        test::answerOpening(std::move(outcome), opens, answersAfter);
    }

    /// Loads the page as a tab given this address does, following its redirects.
    void load(const QUrl &url)
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(url));
        m_loading.append(reply);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            if (!m_loading.removeOne(reply))
                return; // its tab was closed
            lastPage = reply->readAll();
            lastUrl = reply->url();
            ++pagesLoaded;
        });
    }

    /// Closes the tabs whose pages are still loading, as the user does once a sign-in has ended; a page
    /// that a sign-in opened goes on loading after the sign-in has ended, and would count for the next.
    void closeTabs()
    {
        const QList<QNetworkReply *> loading = std::exchange(m_loading, {});
        for (QNetworkReply *reply : loading)
            reply->abort();
    }

    /// The 7-digit PIN of the last page, or an empty text.
    QString pin() const
    {
        return QRegularExpression(QStringLiteral("<code id=\"oauth_pin\">([0-9]{7})</code>"))
            .match(QString::fromUtf8(lastPage))
            .captured(1);
    }

    /// Off: a given page is only noted, and stays unloaded until the test loads it.
    bool followLinks = true;
    bool opens = true;
    std::optional<platform::Duration> answersAfter;
    QList<QUrl> opened;
    QByteArray lastPage;
    QUrl lastUrl;
    int pagesLoaded = 0;

private:
    QNetworkAccessManager m_network;
    QList<QNetworkReply *> m_loading;
};

/// The PIN prompt as the user fills it in: the test answers it.
class ScriptedPinPrompt final : public platform::PinPrompt
{
public:
    void requestPin(const QUrl &authorizeUrl, Answer answer) override
    {
        requests.append(authorizeUrl);
        m_answer = std::move(answer);
    }
    void awaitBrowser(const QUrl &address) override { browserWaits.append(address); }
    void browserOpened(const QUrl &address) override { opened.append(address); }
    void browserDidNotOpen(const QUrl &address) override { notOpened.append(address); }
    void dismiss() override
    {
        ++dismissals;
        m_answer = nullptr;
    }

    bool isOpen() const { return bool(m_answer); }
    void answer(std::optional<QString> pin)
    {
        Answer take = std::move(m_answer);
        m_answer = nullptr;
        if (take)
            take(std::move(pin));
    }

    QList<QUrl> requests;
    QList<QUrl> browserWaits;
    QList<QUrl> opened;
    QList<QUrl> notOpened;
    int dismissals = 0;

private:
    Answer m_answer;
};

/// A running sandbox and a kit pointed at it, both on a fresh virtual clock, with the keychain in memory.
class TwitterKitSandboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousKeychain = platform::Keychain::install(keychain);
        m_previousOpener = platform::UrlOpener::install(browser);
        sandbox::SandboxOptions options;
        options.world = world;
        options.consumerKey = QStringLiteral("sandbox-consumer-key");
        options.consumerSecret = QStringLiteral("sandbox consumer secret, with a comma");
        sandbox = std::make_unique<sandbox::TwitterSandbox>(options);
        ASSERT_TRUE(sandbox->start());
        kit = std::make_shared<platform::TwitterKit>();
        m_previousKit = platform::TwitterKit::install(kit);
        kit->startWithConsumerKey(sandbox->consumerKey(), sandbox->consumerSecret());
        kit->setSettings(settings());
        kit->setPinPrompt(pinPrompt);
    }

    void TearDown() override
    {
        platform::TwitterKit::install(m_previousKit);
        kit.reset();
        sandbox.reset();
        platform::UrlOpener::install(m_previousOpener);
        platform::Keychain::install(m_previousKeychain);
    }

    /// The kit's settings for the sandbox: both hosts, and a callback port the system picks.
    platform::TwitterKitSettings settings() const
    {
        platform::TwitterKitSettings settings;
        settings.restBaseUrl = sandbox->baseUrl(sandbox::Host::Rest);
        settings.uploadBaseUrl = sandbox->baseUrl(sandbox::Host::Upload);
        settings.callbackPort = 0;
        return settings;
    }

    /// Signs the demo account in the way a finished sign-in would, without the browser.
    platform::TwitterSession signInDemo()
    {
        const sandbox::AccessToken &token = sandbox->issueAccessToken(sandbox->demoUserId());
        const platform::TwitterSession session {QString::number(token.userId), token.token, token.secret};
        kit->sessionStore().saveSession(session);
        return session;
    }

    bool spin(const std::function<bool()> &condition) { return spinUntil(clock.clock(), condition); }

    /// Follows the address the browser was given through its redirects, as a browser tab would up to the
    /// moment the user approves, and answers where the approval sends the browser (the callback address
    /// with its query), without going there. Empty when no redirect leads to a callback.
    QUrl callbackAfterApproval(QUrl url)
    {
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        for (int hop = 0; hop < 4; ++hop) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply *reply = network.get(request);
            spin([&] { return reply->isFinished(); });
            const QByteArray location = reply->rawHeader("Location");
            reply->deleteLater();
            if (location.isEmpty())
                return {};
            url = url.resolved(QUrl::fromEncoded(location));
            if (url.path() == QLatin1String("/callback"))
                return url;
        }
        return {};
    }

    /// The seeded world the sandbox starts with; a fixture whose checks need no full-sized account sets a
    /// smaller demo account in its constructor.
    sandbox::WorldOptions world;
    ScopedVirtualClock clock;
    std::shared_ptr<platform::InMemoryKeychain> keychain = std::make_shared<platform::InMemoryKeychain>();
    std::shared_ptr<BrowserStandIn> browser = std::make_shared<BrowserStandIn>();
    std::shared_ptr<ScriptedPinPrompt> pinPrompt = std::make_shared<ScriptedPinPrompt>();
    std::unique_ptr<sandbox::TwitterSandbox> sandbox;
    std::shared_ptr<platform::TwitterKit> kit;

private:
    std::shared_ptr<platform::Keychain> m_previousKeychain;
    std::shared_ptr<platform::UrlOpener> m_previousOpener;
    std::shared_ptr<platform::TwitterKit> m_previousKit;
};

} // namespace velmorant::test
