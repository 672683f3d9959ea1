#include "features/search/global_search_state.h"
#include "features/search/search_result_model.h"
#include "l10n/app_localizations.h"
#include "support/fake_scheduler.h"
#include "support/gated_calls.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

using Frage = std::pair<SearchArea, QString>;
using Antwort = ProviderResult<QList<SearchHit>>;

QList<SearchHit> filme(int anzahl)
{
    QList<SearchHit> hits;
    for (int i = 0; i < anzahl; ++i) {
        VodItem::Fields f;
        f.streamId = i + 1;
        f.title = u"Tiefsee %1"_s.arg(i + 1);
        hits.append({SearchArea::vod, f.title, u"2021"_s, VodItem(f)});
    }
    return hits;
}

/// The state over a search that the test answers call by call.
class GlobalSearchStateTest : public ::testing::Test
{
protected:
    void TearDown() override { suche.answerOpen({}); }

    // Answers call `nr` and lets the answer arrive.
    void antworten(qsizetype nr, const Antwort &antwort)
    {
        suche.answer(nr, antwort);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QList<Frage> gefragtSeit(qsizetype von) const { return suche.asked.mid(von); }
    static QList<Frage> alle(const QString &text)
    {
        QList<Frage> fragen;
        for (const SearchArea bereich : GlobalSearchState::kBereiche)
            fragen.append({bereich, text});
        return fragen;
    }

    FakeScheduler scheduler;
    GatedCalls<Frage, Antwort> suche;
    GlobalSearchState state{[this](SearchArea bereich, QString text) { return suche.fn()({bereich, text}); },
                            scheduler};
};

TEST_F(GlobalSearchStateTest, OnlyTheTextPresentHalfASecondAfterTheLastChangeIsSearchedAndLateAnswersAreDropped)
{
    state.tippen(u"t"_s);
    scheduler.advanceMs(5'000);
    EXPECT_TRUE(suche.asked.isEmpty()) << "one character searches nothing";
    EXPECT_FALSE(state.genugZeichen());

    state.tippen(u"ti"_s);
    scheduler.advanceMs(499);
    state.tippen(u" tie "_s);
    scheduler.advanceMs(499);
    EXPECT_TRUE(suche.asked.isEmpty());
    scheduler.advanceMs(1);
    EXPECT_EQ(suche.asked, alle(u"tie"_s)) << "the six areas side by side, trimmed";
    EXPECT_EQ(state.offen().size(), 6);

    state.tippen(u"tief"_s);
    scheduler.advanceMs(500);
    EXPECT_EQ(gefragtSeit(6), alle(u"tief"_s));
    antworten(0, {filme(2)}); // the earlier text's films
    EXPECT_TRUE(state.treffer().isEmpty()) << "a late answer of an earlier text";
    antworten(6, {filme(3)});
    EXPECT_EQ(state.treffer().value(SearchArea::vod).size(), 3);
    EXPECT_EQ(state.offen().first(), SearchArea::series);

    // Shortened to one character: the results go, and answers still coming count for nothing.
    state.tippen(u"t"_s);
    antworten(7, {filme(1)});
    EXPECT_TRUE(state.treffer().isEmpty());
    EXPECT_TRUE(state.offen().isEmpty());

    // Submitting searches at once, from 2 characters.
    state.absenden(u" x "_s);
    EXPECT_EQ(suche.asked.size(), 12);
    state.absenden(u"xy"_s);
    EXPECT_EQ(gefragtSeit(12), alle(u"xy"_s));
}

TEST_F(GlobalSearchStateTest, NothingFoundOnlyAfterTheSixthAnswerAndAFailureIsNoEmptyResult)
{
    state.starten(u"zz"_s);
    for (qsizetype i = 0; i < 5; ++i)
        antworten(i, {});
    EXPECT_FALSE(state.nichtsGefunden()) << "one area still searches";
    antworten(5, Antwort::failed({u"Zeitüberschreitung"_s}));
    EXPECT_FALSE(state.nichtsGefunden()) << "a failure never reads as nothing found";
    EXPECT_TRUE(state.fehler().contains(SearchArea::recordings));

    state.starten(u"zz"_s);
    for (qsizetype i = 6; i < 12; ++i)
        antworten(i, {});
    EXPECT_TRUE(state.nichtsGefunden());
}

TEST_F(GlobalSearchStateTest, TheLinesShowFiftyHitsOfAnAreaItsCountTheRestFailuresAndThePendingAreas)
{
    QWidget fenster;
    setLocalizationScope(&fenster, u"en"_s);
    const L l = L::of(&fenster);
    state.starten(u"tiefsee"_s);
    antworten(0, {filme(51)});
    antworten(2, Antwort::failed({u"Verbindung abgelehnt"_s}));
    antworten(3, {});

    const QList<SuchZeile> zeilen = SearchResultModel::zeilen(state, l);
    ASSERT_EQ(zeilen.size(), 1 + 50 + 1 + 2 + 1);
    EXPECT_EQ(zeilen.first().text, u"Movies (51)"_s);
    EXPECT_EQ(zeilen.at(1).zweite, u"Movies  \u00B7  2021"_s);
    EXPECT_EQ(zeilen.at(50).text, u"Tiefsee 50"_s);
    EXPECT_EQ(zeilen.at(51).art, SuchZeile::Art::mehr);
    EXPECT_TRUE(zeilen.at(51).text.contains(u"1 more in Movies"_s)) << zeilen.at(51).text.toStdString();
    EXPECT_EQ(zeilen.at(52).text, u"Live TV"_s);
    EXPECT_EQ(zeilen.at(53).text, u"Could not be searched."_s);
    EXPECT_EQ(zeilen.last().art, SuchZeile::Art::laeuft);
    EXPECT_TRUE(zeilen.last().text.endsWith(u"Series, Private, Recordings"_s)) << zeilen.last().text.toStdString();
}

TEST_F(GlobalSearchStateTest, ALiveHitHandsOverEveryLiveHitAndAClosedScreenTakesNoAnswer)
{
    QList<SearchHit> sender;
    for (int i = 1; i <= 60; ++i) {
        LiveChannel::Fields f;
        f.streamId = 100 + i;
        f.name = u"Kanal %1"_s.arg(i);
        sender.append({SearchArea::live, f.name, {}, LiveChannel(f)});
    }
    state.starten(u"kanal"_s);
    antworten(2, {sender});
    LiveChannel::Fields gewaehlt;
    gewaehlt.streamId = 155;
    const auto [liste, start] = state.senderListe(LiveChannel(gewaehlt));
    EXPECT_EQ(liste.size(), 60) << "also the hits beyond the 50 rows";
    EXPECT_EQ(start, 54);
    gewaehlt.streamId = 999;
    EXPECT_EQ(state.senderListe(LiveChannel(gewaehlt)).second, 0);

    auto *weg = new GlobalSearchState([this](SearchArea bereich, QString text) { return suche.fn()({bereich, text}); },
                                      scheduler);
    QSignalSpy geaendert(weg, &GlobalSearchState::geaendert);
    weg->starten(u"kanal"_s);
    delete weg;
    antworten(6, {sender}); // must not touch the deleted state
    EXPECT_EQ(geaendert.size(), 1);
}

} // namespace
