#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace velmorant::platform {

/// A failure as a value: domain, code, description and user info. Errors travel to completion
/// handlers; no exception crosses a library boundary.
struct Error
{
    QString domain;
    qint64 code = 0;
    QString description;
    QVariantMap userInfo;

    /// User-info key of the reason a failure happened, as the platform reports it.
    static inline const QString FailureReasonKey = QStringLiteral("NSLocalizedFailureReason");

    QString localizedDescription() const { return description; }
    QString failureReason() const { return userInfo.value(FailureReasonKey).toString(); }

    friend bool operator==(const Error &, const Error &) = default;
};

using OptionalError = std::optional<Error>;

/// Domain of failures of the platform's URL loading (QNetworkAccessManager, mapped).
inline const QString UrlErrorDomain = QStringLiteral("velmorant.url");
/// Domain of HTTP answers with a failing status; the code is the status.
inline const QString HttpErrorDomain = QStringLiteral("velmorant.http");

} // namespace velmorant::platform
