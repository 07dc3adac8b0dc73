/*
 * Reads a scenario JSON file into a Scenario that configures a sandbox in two stages. parse()
 * refuses anything that is not a JSON object, has a key outside the known sets, or names an
 * unknown mode, host, header case or fault kind; it keeps the validated root object. applyTo on
 * SandboxOptions sets the world's seed, demo account and anchor date. applyTo on a TwitterSandbox
 * adds accounts, settings, rate-limit switches, limits, exhausted families and fault rules. A key
 * left out keeps the value the options, settings or switches already hold.
 */
#include "scenario.h"

#include "twitter_sandbox.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace velmorant::sandbox {

namespace {
// Maps a JSON value to an enum value by exact, case-sensitive name; any value that is not one of
// the listed strings gives none.
template<typename T>
std::optional<T> choice(const QJsonValue &value, const QList<std::pair<const char *, T>> &names)
{
    for (const auto &[name, item] : names) {
        if (value.toString() == QLatin1String(name))
            return item;
    }
    return std::nullopt;
}

// These name tables serve both validate() and applyTo(), so any name that validation accepts is
// applied the same way.
const QList<std::pair<const char *, AuthorizeMode>> AuthorizeModes = {{"approve", AuthorizeMode::Approve},
                                                                      {"deny", AuthorizeMode::Deny},
                                                                      {"abandon", AuthorizeMode::Abandon},
                                                                      {"pin", AuthorizeMode::Pin},
                                                                      {"mismatch", AuthorizeMode::Mismatch}};
const QList<std::pair<const char *, CursorMode>> CursorModes
    = {{"stable", CursorMode::Stable}, {"shifted", CursorMode::Shifted}};
const QList<std::pair<const char *, ProcessingScript>> Processing = {{"normal", ProcessingScript::Normal},
                                                                     {"instant", ProcessingScript::Instant},
                                                                     {"failing", ProcessingScript::Failing}};
const QList<std::pair<const char *, RateLimiter::HeaderCase>> HeaderCases
    = {{"lower", RateLimiter::HeaderCase::Lower},
       {"upper", RateLimiter::HeaderCase::Upper},
       {"mixed", RateLimiter::HeaderCase::Mixed}};
const QList<std::pair<const char *, Host>> Hosts
    = {{"rest", Host::Rest}, {"upload", Host::Upload}, {"images", Host::Images}};
// validate() requires each script step's kind to be one of these. That is what lets applyTo
// dereference choice() for the kind without a check.
const QList<std::pair<const char *, Fault::Kind>> FaultKinds = {{"none", Fault::Kind::None},
                                                                {"status", Fault::Kind::Status},
                                                                {"non_json", Fault::Kind::NonJsonBody},
                                                                {"truncated", Fault::Kind::TruncatedBody},
                                                                {"empty", Fault::Kind::EmptyBody},
                                                                {"wrong_shape", Fault::Kind::WrongShapeBody},
                                                                {"body", Fault::Kind::ReplacedBody},
                                                                {"latency", Fault::Kind::Latency},
                                                                {"hang", Fault::Kind::Hang},
                                                                {"drop", Fault::Kind::DropMidBody}};

// Overlays the object onto spec. A key that is present with the right type replaces a field; an
// absent or wrongly typed key keeps the value spec had. The demo account thus starts from the
// options' demo, and extra accounts start from a default AccountSpec.
AccountSpec account(const QJsonObject &object, AccountSpec spec)
{
    spec.screenName = object.value("screen_name").toString(spec.screenName);
    spec.name = object.value("name").toString(spec.name);
    spec.followers = object.value("followers").toInteger(spec.followers);
    spec.friends = object.value("friends").toInteger(spec.friends);
    spec.tweets = int(object.value("tweets").toInteger(spec.tweets));
    spec.mentions = int(object.value("mentions").toInteger(spec.mentions));
    spec.mutualShare = object.value("mutual_share").toDouble(spec.mutualShare);
    spec.isProtected = object.value("protected").toBool(spec.isProtected);
    return spec;
}

// These are the known keys of each object level. A new scenario option needs its key added here as
// well, or validate() rejects every file that uses it.
const QStringList RootKeys = {"seed",           "date",        "demo",       "accounts",
                              "authorize_mode", "cursor_mode", "processing", "check_timestamps",
                              "check_nonces",   "rate_limits", "faults"};
const QStringList AccountKeys
    = {"screen_name", "name", "followers", "friends", "tweets", "mentions", "mutual_share", "protected"};
const QStringList RateLimitKeys
    = {"enabled", "header_case", "omit_reset", "fractional_reset", "reset_in_past", "limits", "exhausted"};
const QStringList FaultKeys = {"host", "method", "path", "repeat", "script"};
const QStringList StepKeys = {"kind", "status", "code", "message", "ms", "body"};

/// The first key of the object that is not among the known ones, with its place ("faults[0].scrpit"), or
/// an empty text. A misspelt key would otherwise be ignored, and the run would differ from the file.
QString unknownKey(const QJsonValue &value, const QStringList &known, const QString &place)
{
    // A value that is not an object becomes an empty object here and reports nothing, so a "demo"
    // given as a string passes this check.
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            return place.isEmpty() ? it.key() : place + u'.' + it.key();
    }
    return {};
}

QString firstUnknownKey(const QJsonObject &root)
{
    // Checks in a fixed order (root, demo, rate_limits, each account, then each fault and its
    // script steps) and stops at the first hit, so one parse reports one key. Keys inside
    // rate_limits.limits are family names and are not checked.
    QString key = unknownKey(root, RootKeys, {});
    if (key.isEmpty())
        key = unknownKey(root.value("demo"), AccountKeys, "demo");
    if (key.isEmpty())
        key = unknownKey(root.value("rate_limits"), RateLimitKeys, "rate_limits");
    const QJsonArray accounts = root.value("accounts").toArray();
    for (qsizetype i = 0; key.isEmpty() && i < accounts.size(); ++i)
        key = unknownKey(accounts[i], AccountKeys, QStringLiteral("accounts[%1]").arg(i));
    const QJsonArray faults = root.value("faults").toArray();
    for (qsizetype i = 0; key.isEmpty() && i < faults.size(); ++i) {
        const QString place = QStringLiteral("faults[%1]").arg(i);
        key = unknownKey(faults[i], FaultKeys, place);
        const QJsonArray script = faults[i].toObject().value("script").toArray();
        for (qsizetype j = 0; key.isEmpty() && j < script.size(); ++j)
            key = unknownKey(script[j], StepKeys, QStringLiteral("%1.script[%2]").arg(place).arg(j));
    }
    return key;
}

/// "2026-01-15T12:00:00Z", with a zone or in UTC, or a day ("2026-01-15", its midnight in UTC).
std::optional<qint64> isoMsecs(const QJsonValue &value)
{
    // A full timestamp is tried first; if that fails, a bare date is read as its UTC midnight. A
    // timestamp without a zone comes back as local time and is then read as UTC, so it equals the
    // same text ending in "Z".
    const QString text = value.toString();
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            moment = day.startOfDay(Qt::UTC);
    } else if (moment.timeSpec() == Qt::LocalTime) {
        moment.setTimeSpec(Qt::UTC);
    }
    // A value that fits neither form gives none. validate() treats that as an error only when the
    // key is present.
    return moment.isValid() ? std::optional(moment.toMSecsSinceEpoch()) : std::nullopt;
}

bool validate(const QJsonObject &root, QString *error)
{
    // Unknown keys are checked before any value, so a file with both a misspelt key and a bad mode
    // reports the key.
    if (const QString key = firstUnknownKey(root); !key.isEmpty()) {
        if (error)
            *error = QStringLiteral("unknown key: %1").arg(key);
        return false;
    }
    // check() accepts an absent key and refuses only a present value that did not resolve. A
    // present null or number counts as present and is refused, and its text goes into the message.
    const auto check = [&](const QJsonValue &value, bool known, const char *what) {
        if (!value.isUndefined() && !known) {
            if (error)
                *error
                    = QStringLiteral("unknown %1: %2").arg(QLatin1String(what), value.toVariant().toString());
            return false;
        }
        return true;
    };
    // Only a present date is checked, because applyTo leaves the anchor alone when isoMsecs gives
    // none.
    if (root.contains("date") && !isoMsecs(root.value("date"))) {
        if (error)
            *error = QStringLiteral("date is not an ISO 8601 date: %1")
                         .arg(root.value("date").toVariant().toString());
        return false;
    }
    if (!check(root.value("authorize_mode"), choice(root.value("authorize_mode"), AuthorizeModes).has_value(),
               "authorize_mode")
        || !check(root.value("cursor_mode"), choice(root.value("cursor_mode"), CursorModes).has_value(),
                  "cursor_mode")
        || !check(root.value("processing"), choice(root.value("processing"), Processing).has_value(),
                  "processing"))
        return false;
    const QJsonObject limits = root.value("rate_limits").toObject();
    // header_case is the only rate-limit value checked here. The other switches and the limits are
    // read with defaults in applyTo, so a wrongly typed one is not an error.
    if (!check(limits.value("header_case"), choice(limits.value("header_case"), HeaderCases).has_value(),
               "header_case"))
        return false;
    for (const QJsonValue &rule : root.value("faults").toArray()) {
        const QJsonObject object = rule.toObject();
        // A fault's host may be absent. Its method, path and repeat are not checked.
        if (!check(object.value("host"), choice(object.value("host"), Hosts).has_value(), "host"))
            return false;
        for (const QJsonValue &step : object.value("script").toArray()) {
            // Unlike check(), this refuses a step with no kind as well, because applyTo needs a
            // kind for every step.
            if (!choice(step.toObject().value("kind"), FaultKinds)) {
                if (error)
                    *error = QStringLiteral("unknown fault kind: %1")
                                 .arg(step.toObject().value("kind").toString());
                return false;
            }
        }
    }
    return true;
}
} // namespace

std::optional<Scenario> Scenario::parse(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    // A syntax error and valid JSON that is an array or a scalar both fail here; the parse error's
    // code tells the two messages apart.
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        if (error)
            *error = parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                                  : parseError.errorString();
        return std::nullopt;
    }
    if (!validate(document.object(), error))
        return std::nullopt;
    Scenario scenario;
    // Only the validated root is kept. Each applyTo reads the values again, using the target's
    // current values as defaults.
    scenario.m_root = document.object();
    return scenario;
}

void Scenario::applyTo(SandboxOptions &options) const
{
    // A missing or non-integer seed keeps the options' own, and the date replaces the anchor only
    // when it parses.
    options.world.seed = quint64(m_root.value("seed").toInteger(qint64(options.world.seed)));
    options.world.demo = account(m_root.value("demo").toObject(), options.world.demo);
    if (const std::optional<qint64> date = isoMsecs(m_root.value("date")))
        options.world.anchorMsecs = date;
}

void Scenario::applyTo(TwitterSandbox &sandbox) const
{
    // Accounts are added in file order, each built from a default AccountSpec, not from the demo.
    for (const QJsonValue &value : m_root.value("accounts").toArray())
        sandbox.world().addAccount(account(value.toObject(), AccountSpec {}));

    SandboxSettings &settings = sandbox.settings();
    settings.authorizeMode
        = choice(m_root.value("authorize_mode"), AuthorizeModes).value_or(settings.authorizeMode);
    settings.cursorMode = choice(m_root.value("cursor_mode"), CursorModes).value_or(settings.cursorMode);
    settings.processing = choice(m_root.value("processing"), Processing).value_or(settings.processing);
    // check_timestamps and check_nonces need JSON booleans; a string such as "false" keeps the
    // current setting.
    settings.checkTimestamps = m_root.value("check_timestamps").toBool(settings.checkTimestamps);
    settings.checkNonces = m_root.value("check_nonces").toBool(settings.checkNonces);

    const QJsonObject limits = m_root.value("rate_limits").toObject();
    RateLimiter::Switches &switches = sandbox.rateLimits().switches();
    switches.enabled = limits.value("enabled").toBool(switches.enabled);
    switches.headerCase = choice(limits.value("header_case"), HeaderCases).value_or(switches.headerCase);
    switches.omitReset = limits.value("omit_reset").toBool(switches.omitReset);
    switches.fractionalReset = limits.value("fractional_reset").toBool(switches.fractionalReset);
    switches.resetInPast = limits.value("reset_in_past").toBool(switches.resetInPast);
    // Per-family limits go in before the exhausted presets, because presetExhausted records the
    // family's limit at that moment. In the other order, a preset window would show the chart
    // value. A non-integer limit reads as 0.
    const QJsonObject perFamily = limits.value("limits").toObject();
    for (auto it = perFamily.begin(); it != perFamily.end(); ++it)
        sandbox.rateLimits().setLimit(it.key(), int(it.value().toInteger()));
    // Each exhausted family is preset for every token. Its window ends a full WindowMsecs after
    // the scheduler's current time.
    for (const QJsonValue &family : limits.value("exhausted").toArray())
        sandbox.rateLimits().presetExhausted(family.toString(), sandbox.scheduler().nowMsecsSinceEpoch());

    for (const QJsonValue &value : m_root.value("faults").toArray()) {
        const QJsonObject object = value.toObject();
        FaultRule rule;
        // An absent host gives an empty optional, not an error.
        rule.host = choice(object.value("host"), Hosts);
        rule.method = object.value("method").toString();
        rule.path = QRegularExpression(object.value("path").toString());
        rule.repeat = object.value("repeat").toBool(false);
        for (const QJsonValue &stepValue : object.value("script").toArray()) {
            const QJsonObject step = stepValue.toObject();
            // The dereference relies on validate() having refused every step whose kind is not
            // known.
            Fault fault = Fault::of(*choice(step.value("kind"), FaultKinds));
            // The step defaults are status 500, code 131, the message "Internal error", no delay
            // and an empty body. These fields are filled whatever the step's kind.
            fault.status = int(step.value("status").toInteger(500));
            fault.code = int(step.value("code").toInteger(131));
            fault.message = step.value("message").toString(QStringLiteral("Internal error"));
            fault.delay = platform::Duration(step.value("ms").toInteger(0));
            fault.body = step.value("body").toString().toUtf8();
            rule.script.append(fault);
        }
        // Rules are added in file order, each with its steps in script order.
        sandbox.faults().add(std::move(rule));
    }
}

} // namespace velmorant::sandbox
