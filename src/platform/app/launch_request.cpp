/*
 * Reads a launch request from the program's arguments and carries it between instances as one
 * compact JSON line with optional "url" and "shortcut" strings. decode() reads back what encode()
 * writes.
 */
#include "launch_request.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmorant::platform {

namespace {
const QString kQuickActionOption = QStringLiteral("--quick-action");
const QString kUrlKey = QStringLiteral("url");
const QString kShortcutKey = QStringLiteral("shortcut");
} // namespace

LaunchRequest LaunchRequest::fromArguments(const QStringList &arguments)
{
    LaunchRequest request;
    // Starts at 1 to skip the program name.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == kQuickActionOption) {
            // The first quick action counts. The next argument is skipped as its value even when
            // one is already set, so ["app", "--quick-action", "new", "x"] gives shortcut "new"
            // and URL "x".
            if (index + 1 < arguments.size() && !request.shortcutType)
                request.shortcutType = arguments.at(index + 1);
            ++index;
        } else if (argument.startsWith(kQuickActionOption + u'=')) {
            if (!request.shortcutType)
                request.shortcutType = argument.mid(kQuickActionOption.size() + 1);
        } else if (!argument.startsWith(u'-') && !request.url) {
            request.url = argument;
        }
    }
    return request;
}

QByteArray LaunchRequest::encode() const
{
    QJsonObject object;
    if (url)
        object.insert(kUrlKey, *url);
    if (shortcutType)
        object.insert(kShortcutKey, *shortcutType);
    // The newline ends the line the running instance waits for.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<LaunchRequest> LaunchRequest::decode(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    LaunchRequest request;
    // A missing key leaves its field empty, while a present value that is not a string, such as
    // {"url": 5}, rejects the whole line. Other keys are ignored.
    for (const auto &[key, field] :
         {std::pair {kUrlKey, &request.url}, std::pair {kShortcutKey, &request.shortcutType}}) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    return request;
}

} // namespace velmorant::platform
