/*
 * Checks the pure functions behind the station list, without window or server: radioZeilen picks
 * the rows of a group and puts them in order, radioKategorie looks up a search category by its id.
 */
#include "core/models/radio_station.h"
#include "features/radio/radio_ordnung.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// The name doubles as the id, and the group stays empty unless given. The URL is only filler, as
// nothing here opens it.
RadioStation station(const QString &name, qint64 bitrate, const QString &group = {})
{
    RadioStation s;
    s.stationuuid = name;
    s.name = name;
    s.url = QStringLiteral("http://127.0.0.1:9/");
    s.bitrate = bitrate;
    s.group = group;
    return s;
}

QStringList namen(const QList<RadioStation> &stations)
{
    QStringList out;
    for (const RadioStation &s : stations)
        out << s.name;
    return out;
}

} // namespace

TEST(RadioOrdnung, SortsAndFiltersAsTheModeAndGroupSay)
{
    // The mixed case matters: by character code "abc" would come last, yet alphabetical order has
    // to put it first.
    const QList<RadioStation> stations = {
        station(QStringLiteral("Beta"), 128, QStringLiteral("Pop")), station(QStringLiteral("Abd"), 64),
        station(QStringLiteral("Alpha"), 128, QStringLiteral("Pop")), station(QStringLiteral("abc"), 320)};
    // By quality the order is 320, 128, 128, 64, and the tie at 128 goes by name, so Alpha
    // precedes Beta although Beta is stored first. "Ohne Rubrik" selects the stations with an
    // empty group, and a group nobody has gives no rows rather than all.
    const struct
    {
        QString gruppe;
        RadioSortierung sortierung;
        QStringList erwartet;
    } cases[] = {
        {kRadioAlle, RadioSortierung::eigene, {"Beta", "Abd", "Alpha", "abc"}},
        {kRadioAlle, RadioSortierung::alpha, {"abc", "Abd", "Alpha", "Beta"}},
        {kRadioAlle, RadioSortierung::qualitaet, {"abc", "Alpha", "Beta", "Abd"}},
        {QStringLiteral("Pop"), RadioSortierung::eigene, {"Beta", "Alpha"}},
        {QStringLiteral("Ohne Rubrik"), RadioSortierung::alpha, {"abc", "Abd"}},
        {QStringLiteral("Rock"), RadioSortierung::eigene, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namen(radioZeilen(stations, c.gruppe, c.sortierung)), c.erwartet)
            << c.gruppe.toStdString() << " " << radioSortierungsName(c.sortierung).toStdString();
}

TEST(RadioOrdnung, TheCategoryTableFallsBackToGermany)
{
    ASSERT_EQ(radioKategorien().size(), 13);
    EXPECT_EQ(radioKategorie(QStringLiteral("hiphop")).tag, QStringLiteral("hip hop"));
    EXPECT_EQ(radioKategorie(QStringLiteral("klassik")).tag, QStringLiteral("classical"));
    EXPECT_EQ(radioKategorie(QStringLiteral("at")).land, QStringLiteral("AT"));
    // An unknown id yields the entry for Germany, so callers get a usable category in any case.
    EXPECT_EQ(radioKategorie(QStringLiteral("mars")).id, QStringLiteral("de"));
}
