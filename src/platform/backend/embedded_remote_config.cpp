#include "embedded_remote_config.h"

#include "config_source_load.h"
#include "once_completion.h"
#include "platform/dispatch/scheduler.h"
#include "platform/files/app_folders.h"
#include "platform/foundation/network_error.h"
#include "remote_config_text.h"
#include "shipped_config.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <mutex>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcConfig, "velmorant.backend.remoteconfig")

const QString ActivatedKey = QStringLiteral("activated");
const QString StatusKey = QStringLiteral("lastFetchStatus");
const QString LastSuccessKey = QStringLiteral("lastSuccessfulFetchTime");
const QString FetchedSourceKey = QStringLiteral("fetchedSource");

using ConfigValues = QHash<QString, QString>;

std::variant<ConfigValues, Error> parseConfiguration(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (!document.isObject())
        return Error {RemoteConfigErrorDomain,
                      RemoteConfigErrorInternalError,
                      QStringLiteral("The configuration is no JSON object: %1").arg(parseError.errorString()),
                      {}};
    ConfigValues values;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (std::optional<QString> text = RemoteConfigText::fromVariant(it.value().toVariant()))
            values.insert(it.key(), *text);
    }
    return values;
}
} // namespace

struct EmbeddedRemoteConfig::State
{
    mutable std::mutex mutex;
    QString file;
    QString source;
    ConfigValues defaults;
    ConfigValues activated;
    RemoteConfigFetchStatus status = RemoteConfigFetchStatus::noFetchYet;
    std::optional<qint64> lastSuccessMsecs;
    // The source of the last success: its values stand for another source's only once it is fetched.
    QString fetchedSource;
    RemoteConfigSettings settings;
    // Whether the file holds the state above, so that a fetch that changes nothing need not write it.
    bool fileCurrent = false;
    // The file is read on first need: an instance that is made but never asked reads nothing.
    bool loaded = false;

    // Called with the mutex held.
    void loadOnce()
    {
        if (loaded)
            return;
        loaded = true;
        load();
    }

    void load()
    {
        QFile input(file);
        if (file.isEmpty() || !input.open(QIODevice::ReadOnly))
            return;
        const QJsonDocument document = QJsonDocument::fromJson(input.readAll());
        fileCurrent = document.isObject();
        const QJsonObject root = document.object();
        const QJsonObject values = root.value(ActivatedKey).toObject();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            activated.insert(it.key(), it.value().toString());
        const int storedStatus = root.value(StatusKey).toInt();
        if (storedStatus >= int(RemoteConfigFetchStatus::noFetchYet)
            && storedStatus <= int(RemoteConfigFetchStatus::throttled))
            status = RemoteConfigFetchStatus(storedStatus);
        if (root.contains(LastSuccessKey))
            lastSuccessMsecs = root.value(LastSuccessKey).toInteger();
        fetchedSource = root.value(FetchedSourceKey).toString();
    }

    // Called with the mutex held. A failed write keeps the state of this run; the next launch then starts
    // from what was stored before.
    void save()
    {
        if (file.isEmpty())
            return;
        QJsonObject values;
        for (auto it = activated.constBegin(); it != activated.constEnd(); ++it)
            values.insert(it.key(), it.value());
        QJsonObject root {
            {ActivatedKey, values}, {StatusKey, int(status)}, {FetchedSourceKey, fetchedSource}};
        if (lastSuccessMsecs)
            root.insert(LastSuccessKey, *lastSuccessMsecs);
        AppFolders::makePrivateFolder(QFileInfo(file).absolutePath());
        QSaveFile output(file);
        // A new file would be readable by everyone; the mode goes on the temporary file before any byte.
        fileCurrent = output.open(QIODevice::WriteOnly)
            && output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && output.write(QJsonDocument(root).toJson()) >= 0 && output.commit();
        if (!fileCurrent)
            qCWarning(lcConfig) << "cannot save" << file << output.errorString();
    }

    void endFetch(RemoteConfigFetchStatus fetchStatus, const ConfigValues *fetched = nullptr)
    {
        std::lock_guard lock(mutex);
        loadOnce();
        // Only a success changes the values and the time kept beside the status; writing the file waits
        // for the disk, which every throttled launch would otherwise pay for nothing.
        if (fetchStatus != RemoteConfigFetchStatus::success && fetchStatus == status && fileCurrent)
            return;
        status = fetchStatus;
        if (fetchStatus == RemoteConfigFetchStatus::success) {
            lastSuccessMsecs = Scheduler::shared().nowMsecsSinceEpoch();
            fetchedSource = source;
            if (fetched)
                activated = *fetched;
        }
        save();
    }
};

EmbeddedRemoteConfig::EmbeddedRemoteConfig(const QString &folder, std::optional<QString> source)
    : m_state(std::make_shared<State>())
{
    m_state->file = folder.isEmpty() ? QString() : folder + u'/' + fileName();
    if (source)
        m_state->source = *source;
    else if (qEnvironmentVariableIsSet(SourceVariable))
        m_state->source = qEnvironmentVariable(SourceVariable);
    else
        m_state->source = ShippedConfig::path();
}

EmbeddedRemoteConfig::~EmbeddedRemoteConfig() = default;

QString EmbeddedRemoteConfig::source() const
{
    return m_state->source;
}

std::optional<QDateTime> EmbeddedRemoteConfig::lastFetchTime() const
{
    std::lock_guard lock(m_state->mutex);
    m_state->loadOnce();
    if (!m_state->lastSuccessMsecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*m_state->lastSuccessMsecs, Qt::UTC);
}

void EmbeddedRemoteConfig::setDefaults(const QHash<QString, QVariant> &defaults)
{
    ConfigValues texts;
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (std::optional<QString> text = RemoteConfigText::fromVariant(it.value()))
            texts.insert(it.key(), *text);
    }
    std::lock_guard lock(m_state->mutex);
    m_state->defaults = std::move(texts);
}

std::optional<RemoteConfigValue> EmbeddedRemoteConfig::defaultValue(const QString &key) const
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->defaults.constFind(key);
    if (it == m_state->defaults.constEnd())
        return std::nullopt;
    return RemoteConfigValue(it.value(), RemoteConfigSource::defaultValue);
}

RemoteConfigValue EmbeddedRemoteConfig::configValue(const QString &key) const
{
    std::lock_guard lock(m_state->mutex);
    m_state->loadOnce();
    if (const auto it = m_state->activated.constFind(key); it != m_state->activated.constEnd())
        return RemoteConfigValue(it.value(), RemoteConfigSource::remote);
    if (const auto it = m_state->defaults.constFind(key); it != m_state->defaults.constEnd())
        return RemoteConfigValue(it.value(), RemoteConfigSource::defaultValue);
    return RemoteConfigValue(std::nullopt, RemoteConfigSource::none);
}

RemoteConfigFetchStatus EmbeddedRemoteConfig::lastFetchStatus() const
{
    std::lock_guard lock(m_state->mutex);
    m_state->loadOnce();
    return m_state->status;
}

void EmbeddedRemoteConfig::setSettings(const RemoteConfigSettings &settings)
{
    std::lock_guard lock(m_state->mutex);
    m_state->settings = settings;
}

RemoteConfigSettings EmbeddedRemoteConfig::settings() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->settings;
}

void EmbeddedRemoteConfig::fetchAndActivate(FetchCompletion completion)
{
    using Status = RemoteConfigFetchAndActivateStatus;
    auto answer = OnceCompletion<Status, OptionalError>::make(std::move(completion));
    const std::shared_ptr<State> state = m_state;
    RemoteConfigSettings settings;
    QString source;
    bool fetchedRecently = false;
    {
        std::lock_guard lock(state->mutex);
        state->loadOnce();
        settings = state->settings;
        source = state->source;
        const qint64 now = Scheduler::shared().nowMsecsSinceEpoch();
        fetchedRecently = state->lastSuccessMsecs && state->fetchedSource == source
            && now - *state->lastSuccessMsecs < seconds(settings.minimumFetchInterval).count();
    }
    if (fetchedRecently) {
        // As the hosted service does, a fetch within the minimum interval of the last success answers with
        // the values that success activated, and changes nothing. Nothing was waited for: the answer comes
        // at once, on the caller's thread, rather than after whatever the main thread is busy with.
        answer->complete(Status::successUsingPreFetchedData, std::nullopt);
        return;
    }
    if (source.isEmpty()) {
        // Without a source the built-in values stand alone: what another source brought goes.
        const ConfigValues none;
        state->endFetch(RemoteConfigFetchStatus::success, &none);
        answer->completeOnMainQueue(Status::successUsingPreFetchedData, std::nullopt);
        return;
    }

    // The read and the time-out race; whichever comes first ends the fetch, and a read still running then
    // is stopped.
    auto load = std::make_shared<ConfigSourceLoad>(source);
    auto end = OnceCompletion<QByteArray, OptionalError>::make(
        [state, answer, load](QByteArray body, OptionalError error) {
            std::variant<ConfigValues, Error> fetched
                = error ? std::variant<ConfigValues, Error>(*error) : parseConfiguration(body);
            if (const Error *failure = std::get_if<Error>(&fetched)) {
                load->cancel();
                state->endFetch(RemoteConfigFetchStatus::failure);
                answer->completeOnMainQueue(Status::error, *failure);
                return;
            }
            state->endFetch(RemoteConfigFetchStatus::success, &std::get<ConfigValues>(fetched));
            answer->completeOnMainQueue(Status::successFetchedFromRemote, std::nullopt);
        });
    end->armTimeout(
        seconds(settings.fetchTimeout), QByteArray(),
        Error {UrlErrorDomain, UrlError::TimedOut, QStringLiteral("The configuration fetch timed out."), {}});
    load->start(
        [end](QByteArray body, OptionalError error) { end->complete(std::move(body), std::move(error)); });
}

} // namespace velmorant::platform
