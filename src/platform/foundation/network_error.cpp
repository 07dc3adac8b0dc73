/*
 * Translates Qt network reply errors into the app's UrlError codes. errorFromNetworkError wraps
 * the code from urlErrorCode in an Error of UrlErrorDomain and gives no error for NoError.
 */
#include "network_error.h"

namespace velmorant::platform {

qint64 urlErrorCode(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::NoError:
        return 0;
    case E::OperationCanceledError:
        return UrlError::Cancelled;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return UrlError::TimedOut;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return UrlError::CannotFindHost;
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
        return UrlError::CannotConnectToHost;
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
    // An unidentified network failure is treated as a dropped connection.
    case E::UnknownNetworkError:
        return UrlError::NetworkConnectionLost;
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
        return UrlError::NotConnectedToInternet;
    case E::SslHandshakeFailedError:
        return UrlError::SecureConnectionFailed;
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
        return UrlError::UnsupportedUrl;
    // Every unlisted error falls here, including HTTP-status errors such as ContentNotFoundError.
    // This keeps them outside the connection-failure range.
    default:
        return UrlError::BadServerResponse;
    }
}

OptionalError errorFromNetworkError(QNetworkReply::NetworkError error, const QString &description)
{
    if (error == QNetworkReply::NoError)
        return std::nullopt;
    // The fourth member is left value-initialized.
    return Error{UrlErrorDomain, urlErrorCode(error), description, {}};
}

} // namespace velmorant::platform
