/*
 * Declares the named remote parameters through one X-macro list that is expanded twice: here into
 * the enumerators of Case, and in the source file into the table of their names. Both expansions
 * walk the same list in the same order, so a case's number is also the index of its name, and the
 * class stores only that number. Look-up by name, the list of all cases and hashing all go through
 * the name text, which is the key the service is asked for. Several registered defaults have no
 * entry here and are reached only by key text, while some entries have no registered default.
 */
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace velmorant {

// The remote parameters the newer code names. The list is the single source of the cases and of their
// names, so a name can never drift from its case.
#define VELMORANT_APP_CONFIG_PARAMETERS(X)                                                                   \
    X(configVersion)                                                                                         \
    X(appLaunchMessageSubscribers)                                                                           \
    X(menu)                                                                                                  \
    X(menuAppLinkId)                                                                                         \
    X(menuAppLinkFirstSession)                                                                               \
    X(menuAppLinkTipSessions)                                                                                \
    X(publishMediaMaxTagCount)                                                                               \
    X(publishMediaProgressMaxTime)                                                                           \
    X(publishMediaUrlPhoto)                                                                                  \
    X(publishMediaUrlVideo)                                                                                  \
    X(isPublishMediaDirectPublicationEnabled)                                                                \
    X(publishFanMediaTextStructure)                                                                          \
    X(publishFanMediaTextStructureCustom)                                                                    \
    X(publishFanMediaText)                                                                                   \
    X(publishFanMediaTextCustom)                                                                             \
    X(publishFanMediaUrlVariant)                                                                             \
    X(publishFanMediaCTAVariant)                                                                             \
    X(publishFanMediaCTA)                                                                                    \
    X(publishFanMediaCTACustom)                                                                              \
    X(isShareableContentAutomatic)                                                                           \
    X(shareableContentHoursBefore)                                                                           \
    X(shareableContentHoursAfter)                                                                            \
    X(standardZodIzevod)                                                                                     \
    X(customZodIzevod)                                                                                       \
    X(recurringZodIzevod)                                                                                    \
    X(zodIzevodConfig)                                                                                       \
    X(zodIzevodMediaTypes)                                                                                   \
    X(isZodIzevodCountLabelVisible)                                                                          \
    X(isCustomZodIzevodDefault)                                                                              \
    X(standardWordCloud)                                                                                     \
    X(customWordCloud)                                                                                       \
    X(recurringWordCloud)                                                                                    \
    X(pushNotificationsSessions)                                                                             \
    X(isPushNotificationsPopupEnabled)                                                                       \
    X(isAppShortcutEnabled)                                                                                  \
    X(isRateAppEnabled)                                                                                      \
    X(rateAppIntervalDays)                                                                                   \
    X(shareAppURL)                                                                                           \
    X(shareAppModalAfterFanMediaPublishedSessions)                                                           \
    X(isFanPagePopupEnabled)                                                                                 \
    X(twitterFanPageUsername)                                                                                \
    X(twitterFanPageID)                                                                                      \
    X(promotedApps)                                                                                          \
    X(promotedAppPositions)                                                                                  \
    X(automaticPopupDelay)                                                                                   \
    X(showErrorDescription)                                                                                  \
    X(app_5830416279_downloads)                                                                              \
    X(app_5830416279_rating)                                                                                 \
    X(app_5830462714_downloads)                                                                              \
    X(app_5830462714_rating)                                                                                 \
    X(isDebugModeEnabled)                                                                                    \
    X(isAppDetailsButtonGeneric)                                                                             \
    X(isZodIzevodBackgroundDark)                                                                             \
    X(isTwitterAPINotAvailable)

/// A named remote parameter of the newer code (`AppConfigSwift::Parameter`). Its raw value is its name.
class AppConfigSwiftParameter
{
public:
// Each entry must be a valid C++ identifier, because it becomes both an enumerator and, once
// stringified, the parameter's key. A key containing a character such as '-' or '.' cannot be
// listed here and has to be looked up by key text.
#define VELMORANT_PARAMETER_CASE(name) name,
    // The enum is unscoped and nested in the class, so cases are written
    // AppConfigSwiftParameter::menu. They number from 0 in list order, so inserting or moving an
    // entry renumbers every later case and shifts its index into the name table together with it.
    enum Case : int { VELMORANT_APP_CONFIG_PARAMETERS(VELMORANT_PARAMETER_CASE) };
#undef VELMORANT_PARAMETER_CASE

    // The constructor is not explicit, so a bare Case converts to a parameter wherever one is
    // expected, such as the Parameter overload of AppConfigSwift::remoteParameterValue or the
    // allCases list. The only other way to get a parameter is initWithRawValue.
    constexpr AppConfigSwiftParameter(Case value)
        : m_case(value)
    {
    }

    // Returns the stored case, which allows a switch over the enumerators.
    constexpr Case value() const
    {
        return m_case;
    }
    /// The case's name, exactly as declared.
    QString rawValue() const;
    /// The case whose name equals the text (exact, case-sensitive), or none.
    static std::optional<AppConfigSwiftParameter> initWithRawValue(const QString &rawValue);
    /// Every case in declaration order.
    static const QList<AppConfigSwiftParameter> &allCases();

    // Two parameters are equal exactly when they hold the same case; the defaulted comparison
    // compares the single member.
    friend constexpr bool operator==(AppConfigSwiftParameter, AppConfigSwiftParameter) = default;

private:
    // The only state. Its number indexes the name table in the source file, so it must be one of
    // the listed cases.
    Case m_case;
};

// Hashes the name text rather than the number. Each case has its own name, so equal parameters
// hash alike, which QHash and QSet require alongside operator==. Every hash builds the name from
// the table first.
inline size_t qHash(AppConfigSwiftParameter parameter, size_t seed = 0)
{
    return qHash(parameter.rawValue(), seed);
}

} // namespace velmorant
