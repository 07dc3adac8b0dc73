#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmorant::sandbox {

struct SandboxOptions;
class TwitterSandbox;

/// A local run's set-up, read from a JSON file: the seed and accounts, the sign-in behaviour, rate-limit
/// switches and fault scripts; the same controls the tests use in-process.
class Scenario
{
public:
    /// Reads a scenario; none with `error` set when the text is not a JSON object or names unknown values.
    static std::optional<Scenario> parse(const QByteArray &json, QString *error = nullptr);

    /// The seed, the date the seeded history ends and the demo account, into the options the server is
    /// made with.
    void applyTo(SandboxOptions &options) const;
    /// Everything else, into a running server.
    void applyTo(TwitterSandbox &sandbox) const;

private:
    QJsonObject m_root;
};

} // namespace velmorant::sandbox
