#include "promotion_schedule.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace velmorant {

namespace {
// A rule key's parts are separated by any run of these.
const QRegularExpression kRuleSeparators(QStringLiteral("[>;: ]+"));
constexpr qint64 kDefaultRuleGap = 8;

// A whole number as a position; values beyond any list become -1, which no list holds.
std::optional<qint64> position(std::uint64_t number)
{
    return number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
        ? -1
        : static_cast<qint64>(number);
}

std::optional<qint64> position(double number)
{
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // Well inside the 64-bit range; anything larger is outside every list anyway.
    return std::fabs(number) < 9.0e15 ? static_cast<qint64>(number) : -1;
}

/// Reads the schedule as the parser meets it, in one pass: a document of many keys costs in proportion to
/// its size (a tree of ordered objects looks up each new key among all earlier ones). A repeated key keeps
/// its first place and takes its last value, as a JSON object does.
class ScheduleReader final : public nlohmann::json::json_sax_t
{
public:
    using Entries = QList<std::pair<QString, std::optional<qint64>>>;
    struct Node
    {
        QString name;
        std::optional<Entries> entries; // none: the value is not an object
        QHash<QString, qsizetype> places;
    };

    /// Whether the text opened with an object or a list: a bare value (a text, a number, null, true) is no
    /// JSON document, as the configuration's own JSON lookups read it.
    bool isDocument() const { return m_isDocument; }

    /// The nodes in document order; none when the document is not an object of objects of whole numbers.
    std::optional<QList<Node>> result() const
    {
        if (!m_isObject)
            return std::nullopt;
        for (const Node &node : m_nodes) {
            if (!node.entries)
                return std::nullopt;
            for (const auto &[key, at] : *node.entries) {
                if (!at)
                    return std::nullopt;
            }
        }
        return m_nodes;
    }

    bool null() override { return scalar(std::nullopt); }
    bool boolean(bool) override { return scalar(std::nullopt); }
    bool number_integer(number_integer_t number) override { return scalar(qint64(number)); }
    bool number_unsigned(number_unsigned_t number) override
    {
        return scalar(position(std::uint64_t(number)));
    }
    bool number_float(number_float_t number, const string_t &) override
    {
        return scalar(position(double(number)));
    }
    bool string(string_t &) override { return scalar(std::nullopt); }
    bool binary(binary_t &) override { return scalar(std::nullopt); }

    bool start_object(std::size_t) override
    {
        const Container where = innermost();
        if (where == Container::None)
            m_isDocument = m_isObject = true;
        else if (where == Container::Schedule)
            m_nodes[m_node].entries = Entries();
        else if (where == Container::Node)
            entry().second.reset();
        m_open.push_back(where == Container::None           ? Container::Schedule
                             : where == Container::Schedule ? Container::Node
                                                            : Container::Other);
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (innermost() == Container::None)
            m_isDocument = true;
        scalar(std::nullopt); // an array is no value the schedule holds, wherever it stands
        m_open.push_back(Container::Other);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &text) override
    {
        const Container where = innermost();
        if (where == Container::Schedule) {
            const QString name = QString::fromStdString(text);
            m_node = m_nodePlaces.value(name, m_nodes.size());
            if (m_node == m_nodes.size()) {
                m_nodePlaces.insert(name, m_node);
                m_nodes.append(Node());
            }
            m_nodes[m_node] = Node {name, std::nullopt, {}};
        } else if (where == Container::Node) {
            const QString name = QString::fromStdString(text);
            Node &node = m_nodes[m_node];
            m_entry = node.places.value(name, node.entries->size());
            if (m_entry == node.entries->size()) {
                node.places.insert(name, m_entry);
                node.entries->append({name, std::nullopt});
            }
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &) override
    {
        return false;
    }

private:
    enum class Container { None, Schedule, Node, Other };

    Container innermost() const { return m_open.empty() ? Container::None : m_open.back(); }
    std::pair<QString, std::optional<qint64>> &entry() { return (*m_nodes[m_node].entries)[m_entry]; }

    /// A value that is no object: a position under a node; anywhere else, something the schedule cannot
    /// hold.
    bool scalar(std::optional<qint64> at)
    {
        switch (innermost()) {
        case Container::None:
            m_isObject = false;
            break;
        case Container::Schedule:
            m_nodes[m_node].entries.reset();
            break;
        case Container::Node:
            entry().second = at;
            break;
        case Container::Other:
            break;
        }
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    std::vector<Container> m_open;
    bool m_isDocument = false;
    bool m_isObject = false;
    QList<Node> m_nodes;
    QHash<QString, qsizetype> m_nodePlaces;
    qsizetype m_node = 0;
    qsizetype m_entry = 0;
};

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

PromotionScheduleReading PromotionSchedule::read(const QByteArray &json)
{
    ScheduleReader reader;
    if (!nlohmann::json::sax_parse(json.constData(), json.constData() + json.size(), &reader)
        || !reader.isDocument())
        return {};
    const std::optional<QList<ScheduleReader::Node>> nodes = reader.result();
    if (!nodes)
        return {true, std::nullopt};
    PromotionSchedule schedule;
    for (const ScheduleReader::Node &node : *nodes) {
        QList<Entry> entries;
        entries.reserve(node.entries->size());
        for (const auto &[key, at] : *node.entries)
            entries.append({key, *at});
        schedule.m_nodes.append({node.name, entries});
    }
    return {true, std::move(schedule)};
}

std::optional<PromotionSchedule> PromotionSchedule::parse(const QByteArray &json)
{
    return read(json).schedule;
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
