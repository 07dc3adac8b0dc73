/*
 * Tests for the remote_number helpers that turn remote configuration values into numbers.
 * seconds() reads a delay and gives std::optional<double>. integer<T>() reads a count.
 * toInteger<T>() converts a double to an integer type by cutting toward zero and clamping to the
 * type's range. Text that is not a number, or not finite, gives std::nullopt, and so does an empty
 * value.
 */
#include "core/config/remote_number.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace velmorant;
using platform::RemoteConfigSource;
using platform::RemoteConfigValue;

namespace {

// Wraps Latin-1 text as a value whose source is RemoteConfigSource::remote, as a fetched value
// would be.
RemoteConfigValue remote(const char *text)
{
    return RemoteConfigValue(QString::fromLatin1(text), RemoteConfigSource::remote);
}

} // namespace

// Each key read as its reader reads it: a delay in seconds, or a count. Not a number or not finite is
// "no number" (the reader's default path); a huge or negative number is clamped to what its reader holds,
// so no conversion further on leaves the type's range.
TEST(RemoteNumber, EveryKeyRefusesNotFiniteValuesAndClampsTheOthers)
{
    // Upper bound for the count key: "1e300" is expected to clamp to this value.
    constexpr qsizetype most = std::numeric_limits<qsizetype>::max();
    // Upper bound for both delay keys. The test reads it from remote_number rather than
    // hard-coding a number.
    const double longest = remote_number::longestDelaySeconds;
    struct Case
    {
        const char *key;
        const char *text;
        std::optional<double> expected;
    };
    // Delays clamp negatives to 0, but the count keeps -1 because qsizetype holds it. " 24 " shows
    // surrounding spaces are accepted, "10.9" shows the count cuts toward zero to 10, and "ten"
    // gives no number.
    const Case cases[] = {
        {"automaticPopupDelay", "nan", std::nullopt},
        {"automaticPopupDelay", "inf", std::nullopt},
        {"automaticPopupDelay", "1e300", longest},
        {"automaticPopupDelay", "-1", 0},
        {"automaticPopupDelay", "5", 5},
        {"publishMediaProgressMaxTime", "nan", std::nullopt},
        {"publishMediaProgressMaxTime", "-inf", std::nullopt},
        {"publishMediaProgressMaxTime", "1e300", longest},
        {"publishMediaProgressMaxTime", "-1", 0},
        {"publishMediaProgressMaxTime", " 24 ", 24},
        {"publishMediaMaxTagCount", "nan", std::nullopt},
        {"publishMediaMaxTagCount", "inf", std::nullopt},
        {"publishMediaMaxTagCount", "1e300", double(most)},
        {"publishMediaMaxTagCount", "-1", -1},
        {"publishMediaMaxTagCount", "10.9", 10},
        {"publishMediaMaxTagCount", "ten", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        const RemoteConfigValue value = remote(c.text);
        // Only the count key goes through integer<qsizetype>; the delay keys go through seconds().
        if (QLatin1String(c.key) == QLatin1String("publishMediaMaxTagCount")) {
            const std::optional<qsizetype> count = remote_number::integer<qsizetype>(value);
            // Presence is asserted first, so *c.expected is read only when the case expects a
            // number. The count is compared as a double, which lets one expected column serve both
            // readers.
            ASSERT_EQ(count.has_value(), c.expected.has_value());
            if (count) {
                EXPECT_EQ(double(*count), *c.expected);
            }
        } else {
            EXPECT_EQ(remote_number::seconds(value), c.expected);
        }
    }
    // A default-constructed value with no text at all also gives std::nullopt.
    EXPECT_EQ(remote_number::seconds(RemoteConfigValue()), std::nullopt) << "no value at all";
}

// Unlike the readers, which refuse infinite text, toInteger clamps an infinity to the type's
// limit. Only NaN gives std::nullopt.
TEST(RemoteNumber, IntegersAreCutTowardZeroAndClampedAtBothEnds)
{
    const double inf = std::numeric_limits<double>::infinity();
    // -2.9 becomes -2: the cut is toward zero, not down to -3.
    EXPECT_EQ(remote_number::toInteger<int>(-2.9), -2);
    // 3e9 is above the int maximum of 2147483647, so it clamps.
    EXPECT_EQ(remote_number::toInteger<int>(3e9), std::numeric_limits<int>::max());
    EXPECT_EQ(remote_number::toInteger<int>(-inf), std::numeric_limits<int>::lowest());
    // 9.3e18 lies just past the qint64 maximum of about 9.22e18, and its negative lies past the
    // minimum, so both clamp rather than overflow.
    EXPECT_EQ(remote_number::toInteger<qint64>(9.3e18), std::numeric_limits<qint64>::max());
    EXPECT_EQ(remote_number::toInteger<qint64>(-9.3e18), std::numeric_limits<qint64>::lowest());
    // An unsigned target clamps -1 to its lowest value, 0.
    EXPECT_EQ(remote_number::toInteger<quint8>(-1), 0);
    EXPECT_EQ(remote_number::toInteger<int>(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}
