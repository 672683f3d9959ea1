/*
 * Checks how many minutes of archive a restarted programme asks for, and when a paused channel
 * resumes from the archive instead of live; times are passed in, so no clock is needed.
 */
#include "features/live/live_zeitversatz.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

TEST(LiveZeitversatz, AsksForTheProgrammesMinutesPlusFiveOr180WhenItHasNone)
{
    const qint64 start = QDateTime(QDate(2026, 3, 1), QTime(20, 15)).toMSecsSinceEpoch();
    // Seconds are cut to whole minutes before five are added: 3'599 s gives 59 + 5 = 64. Below one
    // full minute, or with an end before the start, the programme counts as having no length.
    const std::pair<qint64, int> faelle[] = {{0, 180}, {-600, 180}, {59, 180}, {60, 6}, {5'400, 95}, {3'599, 64}};
    for (const auto &[sekunden, minuten] : faelle)
        EXPECT_EQ(LiveZeitversatz::neustartMinuten(EpgEntry{u"Tatort"_s, start, start + sekunden * 1000}), minuten)
            << sekunden;
}

TEST(LiveZeitversatz, OnlyAChannelPausedLiveWithAnArchiveVariantResumesFromThePausePoint)
{
    const QDateTime pause(QDate(2026, 3, 1), QTime(20, 15));
    // The odd 59 seconds show that the pause is rounded down to 7 minutes, not up to 8.
    const QDateTime jetzt = pause.addSecs(7 * 60 + 59);
    const LiveChannel archiv({.streamId = 5, .name = u"Arte"_s, .url = u"http://127.0.0.1:8001/live/u/p/5.ts"_s});

    LiveZeitversatz zeit;
    EXPECT_FALSE(zeit.fortsetzung(archiv, jetzt)) << "never paused";
    zeit.pausieren(pause);
    EXPECT_TRUE(zeit.pausiert());
    EXPECT_FALSE(zeit.fortsetzung(std::nullopt, jetzt)) << "no archive variant: plays on live";
    // The refused call before did not use up the pause.
    const std::optional<LiveZeitversatz::Abruf> abruf = zeit.fortsetzung(archiv, jetzt);
    ASSERT_TRUE(abruf);
    EXPECT_EQ(abruf->start, pause);
    EXPECT_EQ(abruf->minuten, 7 + LiveZeitversatz::kPauseArchivMin) << "whole minutes paused plus 180";
    EXPECT_EQ(abruf->streamId, 5);

    // Starting an archive clears the pause; a later pause then belongs to the archive, not to
    // live.
    zeit.archiv(pause.addSecs(-3600));
    EXPECT_FALSE(zeit.pausiert());
    zeit.pausieren(jetzt);
    EXPECT_FALSE(zeit.fortsetzung(archiv, jetzt.addSecs(60))) << "the archive plays on where it was paused";
    zeit.live();
    EXPECT_FALSE(zeit.archivStart());
    EXPECT_FALSE(zeit.pausiert());
}

} // namespace
