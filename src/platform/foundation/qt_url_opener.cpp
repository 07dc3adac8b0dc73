#include "qt_url_opener.h"

#include "platform/dispatch/scheduler.h"
#include "scheme_handlers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <utility>

namespace velmorant::platform {

bool QtUrlOpener::canOpenUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty())
        return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return !SchemeHandlers::handler(scheme).isEmpty();
}

void QtUrlOpener::openUrl(const QUrl &url)
{
    openUrlReporting(url, {});
}

namespace {
/// The answers of one opening: true at most once, false at most once and last.
class OpenReport
{
public:
    OpenReport(QUrl url, UrlOpener::Outcome outcome)
        : m_url(std::move(url))
        , m_outcome(std::move(outcome))
    {
    }
    ~OpenReport() { cancelPresumption(); }
    OpenReport(const OpenReport &) = delete;
    OpenReport &operator=(const OpenReport &) = delete;

    /// Presumes the URL opened should the opener still be at it after the delay.
    void presumeOpenedAfter(const std::shared_ptr<OpenReport> &self, Duration delay)
    {
        std::weak_ptr<OpenReport> weak = self;
        m_presumption = Scheduler::shared().postAfter(delay, [weak] {
            if (const std::shared_ptr<OpenReport> report = weak.lock())
                report->opened();
        });
    }
    void opened()
    {
        cancelPresumption();
        if (m_outcome && !std::exchange(m_saidOpened, true))
            m_outcome(true);
    }
    void notOpened()
    {
        cancelPresumption();
        qWarning("No application opened %s", qPrintable(m_url.toDisplayString()));
        if (UrlOpener::Outcome outcome = std::exchange(m_outcome, nullptr))
            outcome(false);
    }

private:
    void cancelPresumption()
    {
        if (const TimerId id = std::exchange(m_presumption, 0))
            Scheduler::shared().cancel(id);
    }

    QUrl m_url;
    UrlOpener::Outcome m_outcome;
    bool m_saidOpened = false;
    TimerId m_presumption = 0;
};
} // namespace

void QtUrlOpener::openUrlReporting(const QUrl &url, Outcome outcome)
{
    auto report = std::make_shared<OpenReport>(url, std::move(outcome));
    // QDesktopServices starts the same opener detached, and so cannot tell whether it found a program.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(url);
        MainQueue::async([report, opened] { opened ? report->opened() : report->notOpened(); });
        return;
    }
    // The opener's output goes where the app's goes; a browser it starts may write there long after.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto ended = std::make_shared<bool>(false);
    // A start that fails is told from inside start(): the answer comes on a later turn all the same.
    auto end = [process, ended, report](bool opened) {
        if (std::exchange(*ended, true))
            return;
        process->deleteLater();
        MainQueue::async([report, opened] { opened ? report->opened() : report->notOpened(); });
    };
    QObject::connect(process, &QProcess::finished, process, [end](int code, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
    report->presumeOpenedAfter(report, presumedOpenAfter);
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace velmorant::platform
