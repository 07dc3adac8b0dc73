#include "promotion_schedule.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace velmorant {

namespace {
// A rule key's parts are separated by any run of these.
const QRegularExpression kRuleSeparators(QStringLiteral("[>;: ]+"));
constexpr qint64 kDefaultRuleGap = 8;

// A whole number as a position; values beyond any list become -1, which no list holds.
std::optional<qint64> position(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
            ? -1
            : static_cast<qint64>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number)
            return std::nullopt;
        // Well inside the 64-bit range; anything larger is outside every list anyway.
        return std::fabs(number) < 9.0e15 ? static_cast<qint64>(number) : -1;
    }
    return std::nullopt;
}

std::optional<qint64> decimal(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

bool within(qint64 position, qsizetype size)
{
    return position >= 0 && position < size;
}
} // namespace

std::optional<PromotionSchedule> PromotionSchedule::parse(const QByteArray &json)
{
    const auto document = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size(),
                                                        nullptr, /*allow_exceptions=*/false);
    if (!document.is_object())
        return std::nullopt;
    PromotionSchedule schedule;
    for (const auto &[name, rules] : document.items()) {
        if (!rules.is_object())
            return std::nullopt;
        QList<Entry> entries;
        for (const auto &[key, value] : rules.items()) {
            const std::optional<qint64> at = position(value);
            if (!at)
                return std::nullopt;
            entries.append({QString::fromStdString(key), *at});
        }
        schedule.m_nodes.append({QString::fromStdString(name), entries});
    }
    return schedule;
}

std::optional<QList<PromotionSchedule::Entry>> PromotionSchedule::node(const QString &nodeName) const
{
    for (const auto &[name, entries] : m_nodes) {
        if (name == nodeName)
            return entries;
    }
    return std::nullopt;
}

std::optional<QString> choosePromotedApp(const QString &nodeName, const PromotionState &state,
                                         const std::optional<PromotionSchedule> &schedule)
{
    QStringList eligible;
    for (const QString &appId : state.promoted) {
        if (!state.installed.contains(appId) || state.lastPromotedSession.contains(appId))
            eligible.append(appId);
    }

    if (!schedule) {
        if (nodeName == QLatin1String("startupEnd"))
            return std::nullopt;
        for (const QString &appId : eligible) {
            if (!state.lastPromotedSession.contains(appId))
                return appId;
        }
        return std::nullopt;
    }

    const std::optional<QList<PromotionSchedule::Entry>> rules = schedule->node(nodeName);
    if (!rules)
        return std::nullopt;

    const QString sessionKey = QString::number(state.session);
    for (const auto &[key, at] : *rules) {
        if (key != sessionKey)
            continue;
        if (!within(at, eligible.size()))
            return std::nullopt;
        const QString &appId = eligible.at(at);
        if (state.lastPromotedSession.value(appId, std::numeric_limits<qint64>::min()) >= state.session
            || state.installed.contains(appId))
            return std::nullopt;
        return appId;
    }

    for (const auto &[key, at] : *rules) {
        if (!key.startsWith(u'>'))
            continue;
        const QStringList parts = key.split(kRuleSeparators, Qt::SkipEmptyParts);
        const std::optional<qint64> after = parts.isEmpty() ? std::nullopt : decimal(parts.first());
        if (!after || state.session <= *after || !within(at, state.promoted.size()))
            return std::nullopt;
        const std::optional<qint64> gap = parts.size() > 1 ? decimal(parts.at(1)) : std::nullopt;
        const QString &appId = state.promoted.at(at);
        if (state.installed.contains(appId))
            return std::nullopt;
        if (const auto last = state.lastPromotedSession.constFind(appId);
            last != state.lastPromotedSession.constEnd()
            && state.session - *last < gap.value_or(kDefaultRuleGap))
            return std::nullopt;
        return appId;
    }
    return std::nullopt;
}

} // namespace velmorant
