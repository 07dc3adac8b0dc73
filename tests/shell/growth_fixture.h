/*
 * Test base for the growth prompts. Its constructor registers the scenes, sets and activates a
 * remote value, and installs a GrowthServices bundle whose hooks write into this fixture's fields.
 * A test can therefore drive a prompt, read what was posted, followed or prompted, and then end
 * the pending post or follow with finish(). The share sheet and the review requester are fakes
 * that record requests instead of reaching the platform. The destructor puts back the services
 * that were installed before and clears any pending deep link.
 */
#pragma once

#include "core/app_fakes.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/growth/growth_scenes.h"
#include "shell/growth/growth_services.h"
#include "shell/growth/rate_app_view_controller.h"
#include "support/recording_url_opener.h"
#include "ui_kit/dialogs_fixture.h"
#include "ui_kit/share/share_activity_sheet.h"
#include "ui_kit/share/share_activity_type.h"

#include <QList>

namespace velmorant::test {

/// A share sheet that records what it was asked and lets the test finish it.
class FakeShareSheet final : public ShareActivitySheet
{
public:
    // One recorded call: the text (empty when the request had none), the excluded activity types,
    // and the completion, which is kept so that complete() can run it later.
    struct Request
    {
        QString text;
        QStringList excluded;
        Completion completion;
    };
    void share(const std::shared_ptr<platform::uik::UIViewController> &, const QRectF &,
               const ShareSheetRequest &request, Completion completion) override
    {
        // Nothing is shown and the completion is stored, not called, so the sheet stays open until
        // the test ends it.
        requests.append(
            {request.text.value_or(QString()), request.excludedActivityTypes, std::move(completion)});
    }
    /// Ends the last request as the platform would.
    void complete(std::optional<QString> type, bool completed, platform::OptionalError error = std::nullopt)
    {
        // Runs the completion of the most recent request; requests must not be empty. The request
        // stays in the list.
        requests.last().completion(std::move(type), completed, std::move(error));
    }
    QList<Request> requests;
};

// Counts review requests so tests can check how many the prompt made, e.g. 1 after the first
// rating tap.
class CountingReviewRequester final : public ReviewRequester
{
public:
    void requestReview() override { ++count; }
    int count = 0;
};

/// The growth prompts' set-up on the dialogs': their scenes, a remote configuration whose values the test
/// sets, a signed-in user, fakes of posting, following, the share sheet and the review request, recorded
/// URLs, and no pending deep link.
class GrowthTest : public DialogsTest
{
protected:
    GrowthTest()
    {
        registerGrowthScenes(platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        // Set before fetchAndActivate so the activated configuration holds it; the completion
        // ignores any error.
        config->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        GrowthServices services;
        services.configuration = configuration;
        // These lambdas capture this, so the installed services must not outlive the fixture; the
        // destructor reinstalls the previous bundle for that reason.
        services.isUserLoggedInToCurrentPlatform = [this] {
            return loggedIn;
        };
        services.showNotificationPrompt = [this] {
            ++notificationPrompts;
        };
        services.postTweet = [this](const QString &text, GrowthServices::Completion completion) {
            posted.append(text);
            // Only one completion is held: a second post or follow before finish() replaces the
            // first, which is then never run.
            pending = std::move(completion);
        };
        services.follow = [this](const QString &userId, GrowthServices::Completion completion) {
            followed.append(userId);
            pending = std::move(completion);
        };
        services.shareSheet = shareSheet;
        services.reviewRequester = reviews;
        // install returns the bundle that was in place, which is kept so the destructor can
        // restore it.
        m_previous = GrowthServices::install(std::move(services));
        // Cleared on both set-up and tear-down so that no deep link left by another test changes
        // which prompt shows.
        DeepLinkManager::shared().clear();
    }
    ~GrowthTest() override
    {
        GrowthServices::install(m_previous);
        DeepLinkManager::shared().clear();
    }

    void set(const QString &key, const QString &value) { config->setValue(key, value); }
    /// Makes the event counted that many times, as logging it would.
    static void setCount(const QString &fullName, qint32 count)
    {
        StatisticsHelper::setStat(
            StatisticsHelper::getStatEventParameterCompleteName(fullName, QStringLiteral("times_number")),
            count);
    }
    static void setSession(qint32 session) { setCount(QStringLiteral("a_sessionStart"), session); }
    /// Ends the pending post or follow.
    void finish(platform::OptionalError error = std::nullopt)
    {
        // pending is emptied before the call, so a completion that starts another post or follow
        // can store a new one. A second finish() with nothing new pending fails the ASSERT.
        auto completion = std::exchange(pending, {});
        ASSERT_TRUE(completion);
        completion(std::move(error));
    }
    QStringList eventNames() const
    {
        QStringList names;
        // usage() is reached through a non-const reference because this method is const.
        for (const AnalyticsCall &call : const_cast<ScopedRecordingAnalytics &>(analytics).usage().events())
            names.append(call.name);
        return names;
    }

    std::shared_ptr<FakeRemoteConfigService> config = std::make_shared<FakeRemoteConfigService>();
    // Built on config, so a value set with set() is read through configuration. config is declared
    // first so it exists when this initializer runs.
    std::shared_ptr<RemoteConfiguration> configuration
        = std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0"));
    std::shared_ptr<FakeShareSheet> shareSheet = std::make_shared<FakeShareSheet>();
    std::shared_ptr<CountingReviewRequester> reviews = std::make_shared<CountingReviewRequester>();
    ScopedRecordingUrlOpener opener;
    bool loggedIn = true;
    int notificationPrompts = 0;
    QStringList posted;
    QStringList followed;
    GrowthServices::Completion pending;

private:
    GrowthServices m_previous;
};

} // namespace velmorant::test
