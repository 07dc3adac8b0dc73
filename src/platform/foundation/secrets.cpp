#include "secrets.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace velmorant::platform {

namespace {
struct SecretKey
{
    const char *infoKey;
    const char *environmentVariable;
};

constexpr SecretKey kSecretKeys[] = {
    {"TwitterConsumerKey", "VELMORANT_TWITTER_CONSUMER_KEY"},
    {"TwitterConsumerSecret", "VELMORANT_TWITTER_CONSUMER_SECRET"},
    {"UsageAnalyticsAPIKey", "VELMORANT_USAGE_ANALYTICS_API_KEY"},
};

// A secrets file that others can read or write has leaked already or can be swapped; it is not used.
bool isPrivateFile(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && info.st_uid == ::geteuid();
}

std::optional<QString> valueFromFile(const QString &key)
{
    const QString path = Secrets::filePath();
    if (!isPrivateFile(path)) {
        if (QFileInfo::exists(path))
            qWarning("The secrets file is ignored: it must be a regular file readable by its owner only (0600).");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonValue value = object.value(key);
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
        if (key != QLatin1String(secret.infoKey))
            continue;
        const QString fromEnvironment = qEnvironmentVariable(secret.environmentVariable);
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        return valueFromFile(key);
    }
    return std::nullopt;
}

} // namespace velmorant::platform
