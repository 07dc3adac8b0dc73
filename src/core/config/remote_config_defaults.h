#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace velmorant {

struct RemoteConfigDefault
{
    QString key;
    QVariant value; // int, bool, double or QString (JSON parameters are texts holding JSON)
};

/// The in-code defaults registered with the remote-configuration service, in registration order.
const QList<RemoteConfigDefault> &remoteConfigDefaults();
/// The same as the dictionary the service takes.
QHash<QString, QVariant> remoteConfigDefaultsDictionary();

} // namespace velmorant
