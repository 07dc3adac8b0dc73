#pragma once

#include <QString>

namespace velmorant::platform {

/// Domain of the sign-in kit's login failures (a cancelled or refused sign-in, a revoked session). The
/// app treats every error of this domain as a missing login, whatever its code.
inline const QString TwitterKitLoginErrorDomain = QStringLiteral("velmorant.twitterkit.login");

} // namespace velmorant::platform
