/*
 * Checks that compareNumerically compares runs of digits by their value rather than by character,
 * so 2.10 comes after 2.9, leading zeros don't matter, and runs longer than a 64-bit integer still
 * compare. Each case is also checked with its sides swapped.
 */
#include "core/utils/numeric_compare.h"

#include <gtest/gtest.h>

using namespace velmorant;

TEST(NumericCompare, DigitRunsCompareByValue)
{
    struct Case
    {
        const char *left;
        const char *right;
        int order;
    };
    const Case cases[] = {
        {"2.10", "2.9", 1},     {"2.9", "2.10", -1}, {"2.10", "2.10", 0},
        {"1.0.10", "1.0.9", 1}, {"2.0.3", "2.0", 1}, {"2.0", "2.0.3", -1},
        {"2.0", "", 1},         {"", "", 0},         {"2.01", "2.1", 0},
        {"2.0", "2.00", 0},     {"10", "9", 1},      {"1.0a", "1.0b", -1},
        {"1.0", "1.0a", -1},    {"a10", "a9", 1},    {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareNumerically(c.left, c.right), c.order) << c.left << " vs " << c.right;
        EXPECT_EQ(compareNumerically(c.right, c.left), -c.order) << c.right << " vs " << c.left;
    }
}
