#include "player/wiedergabe_basis.h"

#include "core/xtream/adress_wahl.h"
#include "support/fake_player_controller.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

const QString kServerA = u"http://127.0.0.1:8001"_s;
const QString kServerB = u"http://127.0.0.1:8002"_s;

/// A player on the general layer and nothing more.
class BlosseWiedergabe : public WiedergabeBasis
{
public:
    BlosseWiedergabe(PlayerHalter::Machen machen, Clock &clock, Scheduler &scheduler, AdressWahl &wahl)
        : WiedergabeBasis(
              std::move(machen), false, clock, scheduler, wahl,
              []() -> QCoro::Task<std::optional<bool>> { co_return true; }, nullptr)
    {}

    using WiedergabeBasis::adresseOeffnen;
    using WiedergabeBasis::Ausgang;
    using WiedergabeBasis::Oeffnungsausgang;
};

class WiedergabeBasisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wahl.uebernehmen({kServerA, kServerB}, {AdressModus::automatisch, AdressModus::automatisch});
    }

    std::unique_ptr<BlosseWiedergabe> wiedergabe(std::function<void(test::FakePlayerController &)> einrichten = {})
    {
        return std::make_unique<BlosseWiedergabe>(
            [this, einrichten] {
                auto player = std::make_unique<test::FakePlayerController>(false);
                if (einrichten)
                    einrichten(*player);
                fake = player.get();
                return player;
            },
            scheduler.clock, scheduler, wahl);
    }

    test::FakeScheduler scheduler;
    AdressWahl wahl;
    test::FakePlayerController *fake = nullptr;
};

// A refused address stays refused while other failures may move the stream; both carry their reason masked, and
// a player without an engine has said why already.
TEST_F(WiedergabeBasisTest, AnOpenTellsRefusedFromFailedFromNoEngineAndKeepsTheAddressOnTheSelectedServer)
{
    using Ausgang = BlosseWiedergabe::Ausgang;
    const QString geheim = u"smb://anna:geheim@127.0.0.1/f.mkv"_s;
    struct Fall
    {
        const char *name;
        std::function<void(test::FakePlayerController &)> einrichten;
        Ausgang ausgang;
        std::optional<QString> textBeginn;
    };
    const QList<Fall> faelle = {
        {"opened", {}, Ausgang::geoeffnet, std::nullopt},
        {"refused", [&](test::FakePlayerController &p) { p.ablehnen = u"Adresse nicht erlaubt "_s + geheim; },
         Ausgang::abgelehnt, u"Adresse nicht erlaubt"_s},
        {"failed", [&](test::FakePlayerController &p) { p.fehler.insert(u"open"_s, u"HTTP 403 "_s + geheim); },
         Ausgang::gescheitert, u"HTTP 403"_s},
        {"no engine", [](test::FakePlayerController &p) { p.ohneEngine = u"libmpv fehlt"_s; }, Ausgang::ohneEngine,
         std::nullopt},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        auto basis = wiedergabe(fall.einrichten);
        // Handed a stream on a server that is not the selected one: it opens on the selected one.
        const BlosseWiedergabe::Oeffnungsausgang ausgang =
            QCoro::waitFor(basis->adresseOeffnen(kServerB + u"/movie/u/p/7.mkv"_s, true, milliseconds(42'000)));
        EXPECT_EQ(ausgang.ausgang, fall.ausgang);
        EXPECT_EQ(ausgang.fehler.has_value(), fall.textBeginn.has_value());
        if (ausgang.fehler && fall.textBeginn) {
            EXPECT_TRUE(ausgang.fehler->startsWith(*fall.textBeginn)) << ausgang.fehler->toStdString();
            EXPECT_FALSE(ausgang.fehler->contains(u"geheim"_s)) << ausgang.fehler->toStdString();
        }
        const QString aufA = kServerA + u"/movie/u/p/7.mkv"_s;
        EXPECT_EQ(basis->aktuelleAdresse(), aufA);
        EXPECT_EQ(fake->opened(), fall.ausgang == Ausgang::ohneEngine ? QStringList{} : QStringList{aufA});
    }
}

} // namespace
