/*
 * Expands the parameter list into a name table whose index is each case's number, and answers
 * case-to-name and name-to-case look-ups from that table.
 */
#include "app_config_parameter.h"

#include <QHash>

#include <iterator>

namespace velmorant {

namespace {
#define VELMORANT_PARAMETER_NAME(name) QStringLiteral(#name),
// This expands the same list as the enum, in the same order, so kNames[i] is the name of case i.
const QString kNames[] = {VELMORANT_APP_CONFIG_PARAMETERS(VELMORANT_PARAMETER_NAME)};
#undef VELMORANT_PARAMETER_NAME

const QHash<QString, AppConfigSwiftParameter::Case> &casesByName()
{
    // Built once, on first use. Each name maps to exactly one case, because a repeated entry in
    // the list could not compile as a second enumerator.
    static const QHash<QString, AppConfigSwiftParameter::Case> cases = [] {
        QHash<QString, AppConfigSwiftParameter::Case> byName;
        for (int i = 0; i < int(std::size(kNames)); ++i)
            byName.insert(kNames[i], AppConfigSwiftParameter::Case(i));
        return byName;
    }();
    return cases;
}
} // namespace

QString AppConfigSwiftParameter::rawValue() const
{
    return kNames[m_case];
}

std::optional<AppConfigSwiftParameter> AppConfigSwiftParameter::initWithRawValue(const QString &rawValue)
{
    const auto &cases = casesByName();
    if (auto it = cases.find(rawValue); it != cases.end())
        return AppConfigSwiftParameter(*it);
    return std::nullopt;
}

const QList<AppConfigSwiftParameter> &AppConfigSwiftParameter::allCases()
{
    static const QList<AppConfigSwiftParameter> all = [] {
        QList<AppConfigSwiftParameter> list;
        // Cases are made from 0 up to the table size, which gives declaration order.
        for (int i = 0; i < int(std::size(kNames)); ++i)
            list.append(AppConfigSwiftParameter(Case(i)));
        return list;
    }();
    return all;
}

} // namespace velmorant
