/*
 * Looks up a fixed set of three secrets by key. Each key is read first from its environment
 * variable and then from a JSON secrets file, whose path VELMORANT_SECRETS_FILE can override. The
 * file is re-read and re-checked on every lookup. It is used only when it is a regular file owned
 * by the effective user with no group or other permission bits. Problems with it are logged
 * through warnOnce, which deduplicates by full message text across threads, so each distinct
 * problem is logged once per process.
 */
#include "secrets.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcSecrets, "velmorant.secrets")

struct SecretKey
{
    // The key's name in the secrets file, and also the key callers pass to Secrets::value.
    const char *infoKey;
    // When this variable is set and non-empty, it takes precedence over the file.
    const char *environmentVariable;
};

constexpr SecretKey kSecretKeys[] = {
    {"TwitterConsumerKey", "VELMORANT_TWITTER_CONSUMER_KEY"},
    {"TwitterConsumerSecret", "VELMORANT_TWITTER_CONSUMER_SECRET"},
    {"UsageAnalyticsAPIKey", "VELMORANT_USAGE_ANALYTICS_API_KEY"},
};

// The file is read for every key; a problem with it is told once, not once per key and call.
void warnOnce(const QString &path, const QString &problem)
{
    static std::mutex mutex;
    // Keyed by the whole message, so a different problem with the same file is still logged.
    static QSet<QString> told;
    const QString message = QStringLiteral("The secrets file %1 %2").arg(path, problem);
    {
        std::lock_guard lock(mutex);
        if (told.contains(message))
            return;
        told.insert(message);
    }
    qCWarning(lcSecrets).noquote() << message;
}

// A secrets file that others can read or write has leaked already or can be swapped; it is not used.
// Why it is not used, or nothing when it may be.
std::optional<QString> whyNotPrivate(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("cannot be examined: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("is ignored: it is not a regular file");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("is ignored: it belongs to another user");
    // Any group or other bit is rejected, execute included. Mode 0640 fails and 0600 passes; the
    // mode is printed as four octal digits, for example "0640".
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("is ignored: others may read or change it (mode %1); make it private with "
                              "chmod 600 %2")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
            .arg(path);
    return std::nullopt;
}

std::optional<QString> valueFromFile(const QString &key)
{
    const QString path = Secrets::filePath();
    // A missing file is silent, because secrets may come from the environment alone.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (const std::optional<QString> problem = whyNotPrivate(path)) {
        warnOnce(path, *problem);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warnOnce(path, QStringLiteral("cannot be read: %1").arg(file.errorString()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        warnOnce(path,
                 QStringLiteral("is not valid JSON: %1 at byte %2")
                     .arg(parseError.errorString())
                     .arg(parseError.offset));
        return std::nullopt;
    }
    if (!document.isObject()) {
        warnOnce(path,
                 QStringLiteral("must hold one JSON object of texts, such as "
                                "{\"TwitterConsumerKey\": \"...\"}"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    QStringList unknown;
    // Every entry is checked, not only the requested key, so a misspelt or non-text entry is
    // reported on any lookup.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto known = std::find_if(std::begin(kSecretKeys), std::end(kSecretKeys),
                                        [&](const SecretKey &secret) { return it.key() == secret.infoKey; });
        if (known == std::end(kSecretKeys))
            unknown.append(it.key());
        else if (!it.value().isString())
            warnOnce(path,
                     QStringLiteral("holds %1 as something other than a text; it is ignored").arg(it.key()));
    }
    if (!unknown.isEmpty())
        warnOnce(path,
                 QStringLiteral("has keys that are never read: %1 (the keys are TwitterConsumerKey, "
                                "TwitterConsumerSecret and UsageAnalyticsAPIKey)")
                     .arg(unknown.join(QStringLiteral(", "))));
    const QJsonValue value = object.value(key);
    // An empty text counts as absent, just as an empty environment value does.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}
} // namespace

QString Secrets::filePath()
{
    const QString overridden = qEnvironmentVariable("VELMORANT_SECRETS_FILE");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/velmorant/secrets.json");
}

std::optional<QString> Secrets::value(const QString &key)
{
    for (const SecretKey &secret : kSecretKeys) {
        // A key outside kSecretKeys yields nullopt without reading the environment or the file.
        if (key != QLatin1String(secret.infoKey))
            continue;
        const QString fromEnvironment = qEnvironmentVariable(secret.environmentVariable);
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        // The environment variable is unset or empty, so the file decides.
        return valueFromFile(key);
    }
    return std::nullopt;
}

} // namespace velmorant::platform
