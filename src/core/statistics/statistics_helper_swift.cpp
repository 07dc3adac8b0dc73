/*
 * Sits between callers and StatisticsHelper: an Event resolves to its full prefixed name, and log
 * checks its length and the once-per-run list, turns Boolean parameters into text, strips the
 * two-character prefix and hands the bare name to the matching StatisticsHelper call. The
 * once-per-run list lives in the single shared instance behind its own mutex, apart from
 * StatisticsHelper's state. logError builds the parameters of "e_error" and goes through log;
 * getCountOfEvent reads counts by the same prefix split.
 */
#include "statistics_helper_swift.h"

#include "statistics_helper.h"
#include "statistics_text.h"

namespace velmorant {

namespace {
// Copies the map, replacing each Boolean value by the text "Yes" or "No" (true becomes "Yes");
// values of any other type, the text "true" included, pass unchanged.
QVariantMap withYesNo(const QVariantMap &parameters)
{
    QVariantMap converted;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it.value().typeId() == QMetaType::Bool)
            converted.insert(it.key(), it.value().toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
        else
            converted.insert(it.key(), it.value());
    }
    return converted;
}
} // namespace

StatisticsHelperSwift::Event::Event(Case standardCase)
    : m_case(standardCase)
{
}

StatisticsHelperSwift::Event::Event(Case kind, QString customName)
    : m_case(kind)
    , m_customName(std::move(customName))
{
}

StatisticsHelperSwift::Event StatisticsHelperSwift::Event::custom(const QString &fullName)
{
    return Event(Case::custom, fullName);
}

QString StatisticsHelperSwift::Event::name() const
{
    // Standard cases map to fixed names; custom breaks out of the switch and returns the name it
    // was built with, unchecked.
    switch (m_case) {
    case Case::notificationOpen:
        return QStringLiteral("a_notificationOpen");
    case Case::rateApp:
        return QStringLiteral("v_rateApp");
    case Case::error:
        return QStringLiteral("e_error");
    case Case::noInternetConnection:
        return QStringLiteral("e_noInternetConnection");
    case Case::remoteConfigFetchTimeout:
        return QStringLiteral("e_remoteConfigFetchTimeout");
    case Case::remoteConfigRequestLimit:
        return QStringLiteral("e_remoteConfigRequestLimit");
    case Case::authentication:
        return QStringLiteral("e_authentication");
    case Case::noPermissions:
        return QStringLiteral("e_noPermissions");
    case Case::custom:
        break;
    }
    return m_customName;
}

StatisticsHelperSwift &StatisticsHelperSwift::shared()
{
    static StatisticsHelperSwift instance;
    return instance;
}

bool StatisticsHelperSwift::markSent(const QString &fullName)
{
    // The lookup and the append happen under one lock, so when two threads send the same name at
    // once only one of them gets true.
    std::lock_guard lock(m_mutex);
    if (m_sessionLimitedEvents.contains(fullName))
        return false;
    m_sessionLimitedEvents.append(fullName);
    return true;
}

void StatisticsHelperSwift::resetSharedInstanceForTesting()
{
    StatisticsHelperSwift &instance = shared();
    std::lock_guard lock(instance.m_mutex);
    instance.m_sessionLimitedEvents.clear();
}

void StatisticsHelperSwift::log(const Event &event, bool oncePerRun,
                                const std::optional<QVariantMap> &parameters)
{
    const QString name = event.name();
    // A name over 40 characters is dropped before the once-per-run check, so it never takes a
    // place in that list.
    if (name.size() > maxEventNameLength)
        return;
    if (oncePerRun && !shared().markSent(name))
        return;
    const QVariantMap converted = withYesNo(parameters.value_or(QVariantMap()));

    // Example: "a_notificationOpen" has '_' at index 1, gives the bare name "notificationOpen" and
    // goes to logActionEvent, which puts the prefix back; a name such as "x" or "ab" stops here,
    // after the once-per-run check may already have marked it.
    if (name.size() < 2 || name.at(1) != u'_')
        return;
    const QString bareName = name.mid(2);
    switch (name.at(0).unicode()) {
    case u'a':
        StatisticsHelper::logActionEvent(bareName, converted);
        break;
    case u'e':
        StatisticsHelper::logErrorEvent(bareName, converted);
        break;
    case u'v':
        StatisticsHelper::logViewEvent(bareName, converted);
        break;
    default:
        // Timed events have their own start and stop calls; other prefixes are unknown.
        break;
    }
}

void StatisticsHelperSwift::logError(const std::optional<platform::Error> &error,
                                     const std::optional<QString> &source,
                                     const std::optional<QString> &notes, bool isManaged)
{
    QVariantMap parameters;
    if (error) {
        parameters.insert(QStringLiteral("Code"), error->code);
        parameters.insert(QStringLiteral("Description"),
                          leftKeepingSurrogatePairs(error->localizedDescription(), kEventDescriptionLength));
        // The failure reason is added only when the error's user info carries that key; with no
        // error, none of these three parameters is added.
        if (error->userInfo.contains(platform::Error::FailureReasonKey))
            parameters.insert(QStringLiteral("Failure reason"), error->failureReason());
    }
    if (source)
        parameters.insert(QStringLiteral("Source"), *source);
    if (notes)
        parameters.insert(QStringLiteral("Notes"), *notes);
    // Added as a Boolean, so log turns it into "Yes" or "No" like any other flag.
    parameters.insert(QStringLiteral("Is managed"), isManaged);
    log(Event::Case::error, false, parameters);
}

qint32 StatisticsHelperSwift::getCountOfEvent(const Event &event)
{
    const QString name = event.name();
    // Error names, and any name without a one-letter prefix and underscore, count as 0 here;
    // "v_rateApp" reads the view count of "rateApp".
    if (name.size() < 2 || name.at(1) != u'_')
        return 0;
    if (name.at(0) == u'a')
        return StatisticsHelper::getCountOfActionEvent(name.mid(2));
    if (name.at(0) == u'v')
        return StatisticsHelper::getCountOfViewEvent(name.mid(2));
    return 0;
}

void StatisticsHelperSwift::setCommonParameter(const QString &key, const QVariant &value)
{
    StatisticsHelper::setEventCommonParameterObject(value, key);
}

} // namespace velmorant
