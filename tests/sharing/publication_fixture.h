#pragma once

#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_view.h"
#include "platform/settings/user_defaults.h"
#include "sharing/publication/publish_fan_media_view_controller_protocol.h"
#include "support/recording_analytics.h"
#include "support/scoped_localization.h"
#include "support/virtual_scheduler.h"
#include "theme_test_support.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace velmorant::test {

/// A screen that publishes: its share sheet is the test's to answer, and it records what the publication
/// asked of it. The root and picture views are real, so the tip lands in the tip manager's list.
class PublishingScreen final : public PublishFanMediaViewControllerProtocol
{
public:
    struct ErrorAlert
    {
        platform::Error error;
        QString source;
        QString title;
    };
    struct BarMove
    {
        platform::Duration at;
        double width;
        platform::Duration duration;
    };

    PublishingScreen()
    {
        m_picture = new platform::uik::UIView(QRectF(40, 100, 300, 300));
        m_root->addSubview(m_picture);
    }

    /// Answers the share sheet on screen as the user would.
    void answerShareSheet(std::optional<QString> activityType, bool completed,
                          platform::OptionalError error = std::nullopt)
    {
        ASSERT_TRUE(pendingSheet) << "no share sheet is on screen";
        std::exchange(pendingSheet, nullptr)(std::move(activityType), completed, std::move(error));
    }

    QList<ShareSheetRequest> sheets;
    ShareSheetCompletion pendingSheet;
    int dismissals = 0;
    QStringList doneAlerts;
    QList<ErrorAlert> errorAlerts;
    QList<BarMove> barMoves;

protected:
    void presentShareSheet(const ShareSheetRequest &request, ShareSheetCompletion completion) override
    {
        sheets.append(request);
        pendingSheet = std::move(completion);
    }
    void dismissPresented(std::function<void()> completion) override
    {
        ++dismissals;
        platform::Scheduler::shared().post(std::move(completion));
    }
    platform::uik::UIView *rootView() override { return m_root.get(); }
    platform::uik::UIView *pictureAnchorView() override { return m_picture; }
    void showPublishedAlert(const QString &text) override { doneAlerts.append(text); }
    void showPublicationError(const platform::Error &error, const QString &source,
                              const QString &title) override
    {
        errorAlerts.append({error, source, title});
    }
    void progressBarWillMove(double width, platform::Duration duration) override
    {
        barMoves.append({platform::Scheduler::shared().monotonicNow(), width, duration});
    }

private:
    std::unique_ptr<platform::uik::UIView> m_root
        = std::make_unique<platform::uik::UIView>(QRectF(0, 0, 375, 667));
    platform::uik::UIView *m_picture = nullptr;
};

/// Follows a creeping progress bar on the virtual clock for `span`, every 5 ms: what is shown is on its way
/// to where the bar is going, short of it by at most one step of `step` points, never past it and never
/// going back.
inline void expectBarMovesOverItsSteps(VirtualScheduler &clock, const platform::uik::UIView &bar, qreal step,
                                       platform::Duration span)
{
    const platform::Duration tick = std::chrono::milliseconds(5);
    qreal shownBefore = bar.presentationFrame().width();
    int samples = 0;
    int onTheWay = 0;
    for (platform::Duration elapsed {0}; elapsed < span; elapsed += tick) {
        clock.advance(tick);
        const qreal target = bar.frame().width();
        const qreal shown = bar.presentationFrame().width();
        SCOPED_TRACE(testing::Message() << "sample " << samples << ": shown " << shown << " of " << target);
        EXPECT_LE(shown, target + 1e-6);
        EXPECT_LE(target - shown, step + 1e-6);
        EXPECT_GE(shown, shownBefore - 1e-6);
        ++samples;
        onTheWay += shown < target - 1e-3 ? 1 : 0;
        shownBefore = shown;
    }
    EXPECT_GT(onTheWay, samples * 3 / 4) << "the bar jumps to each width";
}

/// The configuration a publication reads, on its in-code defaults until `fetched()` lets the values set on
/// `service` stand; English texts; recorded analytics and fresh statistics.
class PublicationEnvironment
{
public:
    PublicationEnvironment()
        : configuration(std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0")))
        , config(configuration)
    {
        StatisticsHelper::resetSharedInstanceForTesting();
        StatisticsHelperSwift::resetSharedInstanceForTesting();
        platform::UserDefaults::resetStandardForTesting();
        config.setPreferredLanguages(QStringList {QStringLiteral("en")});
    }
    ~PublicationEnvironment() { platform::UserDefaults::resetStandardForTesting(); }

    void fetched()
    {
        service->set(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        ASSERT_FALSE(config.useDefaultConfig());
    }

    /// A screen on this configuration, set up for the platform with every view and a photo.
    std::unique_ptr<PublishingScreen> screen(Platform platform, bool withPhoto = true)
    {
        auto screen = std::make_unique<PublishingScreen>();
        screen->setConfiguration(&config);
        screen->publicationViews.publishButtonLoading->width = 200;
        screen->publishMediaProperties.eventName = QStringLiteral("wordCloud");
        screen->setPlatform(platform);
        screen->setUpPublishViews();
        if (withPhoto)
            screen->setPhoto(picture());
        return screen;
    }

    static platform::Image picture()
    {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return platform::Image(image);
    }

    std::shared_ptr<ThemeRemoteConfig> service = std::make_shared<ThemeRemoteConfig>();
    std::shared_ptr<RemoteConfiguration> configuration;
    AppConfigSwift config;
    ScopedRecordingAnalytics analytics;
    ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};
};

} // namespace velmorant::test
