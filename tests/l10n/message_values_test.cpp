/*
 * Pins the text form of dates, playback positions and countdowns, including zero and negative
 * durations.
 */
#include "l10n/message_values.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// 7 March 2024 keeps its zeros as "07.03.2024", while the short form turns 1 February 2027 into
// "1.2.2027". The year has four digits in both.
TEST(MessageValues, DatesWithAndWithoutLeadingZeros)
{
    EXPECT_EQ(messageDate(QDate(2024, 3, 7)), u"07.03.2024"_s);
    EXPECT_EQ(messageDate(QDate(2026, 12, 31)), u"31.12.2026"_s);
    EXPECT_EQ(messageDateShort(QDate(2027, 2, 1)), u"1.2.2027"_s);
    EXPECT_EQ(messageDateShort(QDate(2027, 11, 30)), u"30.11.2027"_s);
}

TEST(MessageValues, PositionsTurnToHoursAtOneHour)
{
    // Milliseconds are cut off, not rounded: 59:59.999 stays "59:59" and does not tip over into
    // the hour form. Negative positions show as zero.
    const std::pair<std::chrono::milliseconds, QString> cases[] = {
        {0ms, u"00:00"_s},  {5min + 7s, u"05:07"_s},        {59min + 59s + 999ms, u"59:59"_s},
        {1h, u"1:00:00"_s}, {1h + 5min + 7s, u"1:05:07"_s}, {12h + 30s, u"12:00:30"_s},
        {-3s, u"00:00"_s},
    };
    for (const auto &[position, text] : cases)
        EXPECT_EQ(messagePosition(position), text) << position.count();
}

TEST(MessageValues, CountdownMinutesWithoutLeadingZero)
{
    // Seconds keep two digits, so 63 s reads "1:03"; a countdown past its end stays at "0:00".
    const std::pair<std::chrono::seconds, QString> cases[] = {
        {600s, u"10:00"_s}, {597s, u"9:57"_s}, {63s, u"1:03"_s}, {3s, u"0:03"_s}, {0s, u"0:00"_s}, {-1s, u"0:00"_s},
    };
    for (const auto &[left, text] : cases)
        EXPECT_EQ(messageCountdown(left), text) << left.count();
}

} // namespace
