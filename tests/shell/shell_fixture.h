#pragma once

#include "core/app/app_life_manager.h"
#include "core/app_fakes.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "shell/launch/app_user_access.h"
#include "shell/launch/shell_config.h"
#include "shell/launch/shell_setup.h"
#include "support/recording_url_opener.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/dialogs_fixture.h"

#include <QHash>

namespace velmorant::test {

/// The shell's test set-up on the dialogs': the shell's scenes in "MainStoryboard", the remote
/// configuration over a fake service the test fills, a notification centre and URL opener that record,
/// no app-user side connected, and nothing of the run's own variables left over.
class ShellTest : public DialogsTest
{
protected:
    ShellTest()
    {
        registerShellScenes(platform::uik::UIStoryboard::named(QStringLiteral("MainStoryboard")));
        m_previousAccess = AppUserAccess::install({});
        setRemote({});
        Utils::setGlobalVariable(QStringLiteral("notificationAuthRequestShown"), QVariant());
        center->settingsStatus = platform::NotificationAuthorizationStatus::notDetermined;
    }
    ~ShellTest() override
    {
        ShellConfig::setConfiguration(nullptr);
        AppUserAccess::install(m_previousAccess);
        Utils::setGlobalVariable(QStringLiteral("notificationAuthRequestShown"), QVariant());
    }

    /// Remote values as a fetch would bring them; every other parameter keeps its default.
    void setRemote(const QHash<QString, QString> &values)
    {
        auto service = std::make_shared<FakeRemoteConfigService>();
        auto configuration = std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0"));
        service->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        for (auto it = values.begin(); it != values.end(); ++it)
            service->setValue(it.key(), it.value());
        configuration->fetchAndActivate([](platform::OptionalError) {});
        ShellConfig::setConfiguration(configuration);
    }

    /// Sets how often the event (full name) was logged; "a_sessionStart" is the session number.
    static void setEventCount(const QString &fullName, qint32 count)
    {
        StatisticsHelper::setStat(
            StatisticsHelper::getStatEventParameterCompleteName(fullName, QStringLiteral("times_number")),
            count);
    }
    static void setSession(qint32 session) { setEventCount(QStringLiteral("a_sessionStart"), session); }

    /// The names of the events logged so far, in order.
    QStringList eventNames()
    {
        QStringList names;
        for (const auto &call : analytics.usage().events())
            names.append(call.name);
        return names;
    }

    /// The pop-up on display, if it is of the class.
    template<typename T> std::shared_ptr<T> displayedAs() const
    {
        return std::dynamic_pointer_cast<T>(displayed());
    }

    ScopedInstall<platform::NotificationCenter, FakeNotificationCenter> center;
    ScopedRecordingUrlOpener opener;

private:
    AppUserAccess m_previousAccess;
};

} // namespace velmorant::test
