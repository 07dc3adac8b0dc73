/*
 * Builds the kit's Error values for its own-refusal, login and JSON domains, each with empty user
 * info. jsonParseError parses the data only to learn whether it parses, and keeps nothing of the
 * document.
 */
#include "twitter_kit_errors.h"

#include <QJsonDocument>

namespace velmorant::platform {

Error twitterKitError(qint64 code, const QString &description)
{
    return Error {TwitterKitErrorDomain, code, description, {}};
}

Error malformedAnswerError(const QString &description)
{
    return Error {TwitterKitJSONErrorDomain, TwitterKitMalformedAnswerCode, description, {}};
}

Error twitterKitLoginError(qint64 code, const QString &description)
{
    return Error {TwitterKitLoginErrorDomain, code, description, {}};
}

OptionalError jsonParseError(const QByteArray &data)
{
    QJsonParseError parse;
    // Only the QJsonParseError is used. Its code becomes the error's code, and its offset goes
    // into the description.
    QJsonDocument::fromJson(data, &parse);
    if (parse.error == QJsonParseError::NoError)
        return std::nullopt;
    return Error {TwitterKitJSONErrorDomain,
                  qint64(parse.error),
                  QStringLiteral("The answer is not valid JSON: %1 at offset %2.")
                      .arg(parse.errorString())
                      .arg(parse.offset),
                  {}};
}

} // namespace velmorant::platform
