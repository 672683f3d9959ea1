/*
 * Tests the card that shows a box's number while a service polls for it. FakeFernConfig replaces
 * the polling: runde() suspends until the test calls rundeEndet(), so a test can look at the card
 * in the middle of a cycle and then choose its result. The card follows the service's observable
 * values, and ansicht() condenses what it shows into a hint and a number, "spinner" or "retry".
 * The waiting limit is tested with the harness's scheduler, which the tests advance by hand.
 */
#include "core/support/fern_config_service.h"
#include "features/shared/box_nr_karte.h"
#include "l10n/app_localizations.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

using namespace tolvek;
using namespace tolvek::test;

namespace {

/// A remote-configuration service whose poll cycles last until the test ends them.
class FakeFernConfig final : public FernConfigService
{
public:
    QCoro::Task<bool> runde() override
    {
        // Counted before the busy check, so a call that is turned away counts too.
        ++runden;
        if (beschaeftigt.value())
            co_return false;
        beschaeftigt.set(true);
        // A fresh promise for each cycle, since a finished one cannot deliver again. It is shared
        // with rundeEndet(), which completes it from outside the coroutine.
        m_ende = std::make_shared<QPromise<bool>>();
        m_ende->start();
        const QFuture<bool> ende = m_ende->future();
        const bool ok = co_await ende;
        beschaeftigt.set(false);
        co_return ok;
    }

    // Ends the cycle that is waiting in runde(), with a number or, for nullopt, without one. A
    // cycle must have been started before, because m_ende is null until then.
    void rundeEndet(std::optional<QString> nummer)
    {
        // The number is set before the cycle finishes, so it is already known when the busy flag
        // drops; the other way round there would be a moment with neither.
        boxNr.set(std::move(nummer));
        m_ende->addResult(boxNr.value().has_value());
        m_ende->finish();
        // Lets the waiting coroutine resume and clear the busy flag before the test reads the
        // card.
        QCoreApplication::processEvents();
    }

    int runden = 0;

private:
    std::shared_ptr<QPromise<bool>> m_ende;
};

class BoxNrKarteTest : public ::testing::Test
{
protected:
    // Set on the window before a card exists, so that cards created under it use the English texts
    // compared below.
    void SetUp() override { setLocalizationScope(h.window(), QStringLiteral("en")); }

    BoxNrKarte *zeige()
    {
        auto *karte = new BoxNrKarte(dienst, h.window(), h.scheduler());
        h.show(karte);
        return karte;
    }

    // What the card shows: hint, number or "spinner" or "retry".
    static std::pair<QString, QString> ansicht(BoxNrKarte *karte)
    {
        const auto sichtbar = [karte](const char *name) {
            const auto *w = karte->findChild<QWidget *>(QString::fromLatin1(name));
            // isVisibleTo() asks about visibility relative to the card, so the answer does not
            // depend on whether the window itself is on screen.
            return w && w->isVisibleTo(karte);
        };
        QString ende;
        if (sichtbar("box-nr"))
            ende = karte->findChild<QLabel *>("box-nr")->text();
        // Appends instead of assigning: if two parts were visible at once, the joined text would
        // match no expected value.
        if (sichtbar("box-nr-kreisel"))
            ende += QStringLiteral("spinner");
        if (sichtbar("box-nr-erneut"))
            ende += QStringLiteral("retry");
        return {karte->findChild<QLabel *>("box-nr-hinweis")->text(), ende};
    }

    // The service outlives the harness: the cards tell it when they go.
    FakeFernConfig dienst;
    // Declared after the service and so destroyed before it, together with the cards in its
    // window.
    ScreenHarness h;
};

TEST(FernConfigSchoen, EightCharactersAreGroupedAnyOtherLengthStays)
{
    // The rule counts characters, not digits: letters and Chinese numerals are split four and four
    // as well, while 7 or 9 characters stay whole.
    const QList<std::pair<QString, QString>> faelle = {
        {"12345678", "1234 5678"},  {"1234567", "1234567"},
        {"123456789", "123456789"}, {"", ""},
        {"AB12CD34", "AB12 CD34"},  {"一二三四五六七八", "一二三四 五六七八"},
    };
    for (const auto &[nummer, gezeigt] : faelle)
        EXPECT_EQ(FernConfigService::schoen(nummer), gezeigt) << nummer.toStdString();
}

TEST_F(BoxNrKarteTest, EachCardWatchesWhileItExistsAndStartsACycleWhenInserted)
{
    BoxNrKarte *erste = zeige();
    EXPECT_EQ(dienst.zuschauer(), 1);
    EXPECT_EQ(dienst.runden, 1);
    dienst.rundeEndet(std::nullopt);
    auto *zweite = new BoxNrKarte(dienst, h.window());
    EXPECT_EQ(dienst.zuschauer(), 2);
    EXPECT_EQ(dienst.runden, 2);
    dienst.rundeEndet(std::nullopt);
    delete erste;
    EXPECT_EQ(dienst.zuschauer(), 1) << "fast polling goes on for the other card";
    delete zweite;
    EXPECT_EQ(dienst.zuschauer(), 0);
    // One sign-off more than there were cards; the count has to stop at zero, or the next card
    // would not register as a watcher.
    dienst.zuschauen(false);
    EXPECT_EQ(dienst.zuschauer(), 0) << "never below none";
}

TEST_F(BoxNrKarteTest, SpinnerDuringTheFirstCycleThenRetryOrTheGroupedNumber)
{
    const QString nochKeine =
        QStringLiteral("Fetching the number. It appears as soon as the device has reached the server.");
    BoxNrKarte *karte = zeige();
    EXPECT_EQ(ansicht(karte), std::pair(nochKeine, QStringLiteral("spinner")));

    dienst.rundeEndet(std::nullopt);
    EXPECT_EQ(ansicht(karte), std::pair(nochKeine, QStringLiteral("retry")));

    karte->findChild<QPushButton *>("box-nr-erneut")->click();
    EXPECT_EQ(dienst.runden, 2);
    EXPECT_EQ(ansicht(karte).second, "spinner");
    dienst.rundeEndet(QStringLiteral("12345678"));
    EXPECT_EQ(ansicht(karte), std::pair(QStringLiteral("Give this number to your seller and leave it showing until the "
                                                       "seller has finished sending. With it the seller sets up the "
                                                       "account and the film data for you."),
                                        QStringLiteral("1234 5678")));
    // Sets the busy flag directly, as a later polling cycle would, without starting one.
    dienst.beschaeftigt.set(true);
    EXPECT_EQ(ansicht(karte).second, "1234 5678") << "a known number stays during a later cycle";
}

// Without the maker's server no number comes: after a bounded wait the card says so, and Retry waits anew.
TEST_F(BoxNrKarteTest, WithoutANumberInTimeTheCardSaysTheServerWasNotReached)
{
    const QString nochKeine =
        QStringLiteral("Fetching the number. It appears as soon as the device has reached the server.");
    const QString nichtErreicht = QStringLiteral("The server could not be reached, so no number could be fetched.");
    BoxNrKarte *karte = zeige();
    dienst.rundeEndet(std::nullopt);
    // One millisecond short of the limit the card still promises a number; the next millisecond
    // changes the hint, which pins the limit exactly.
    h.advanceMs(BoxNrKarte::kFristMs - 1);
    EXPECT_EQ(ansicht(karte), std::pair(nochKeine, QStringLiteral("retry")));
    h.advanceMs(1);
    EXPECT_EQ(ansicht(karte), std::pair(nichtErreicht, QStringLiteral("retry")));

    // Retry brings back the first hint and the spinner, and the full waiting time has to pass
    // again before the failure text returns.
    karte->findChild<QPushButton *>("box-nr-erneut")->click();
    EXPECT_EQ(ansicht(karte), std::pair(nochKeine, QStringLiteral("spinner")));
    dienst.rundeEndet(std::nullopt);
    h.advanceMs(BoxNrKarte::kFristMs);
    EXPECT_EQ(ansicht(karte).first, nichtErreicht);
    // Set without a running cycle and after the limit, so the card must react to the value itself
    // and not to the end of a poll.
    dienst.boxNr.set(QStringLiteral("12345678"));
    EXPECT_EQ(ansicht(karte).second, QStringLiteral("1234 5678")) << "a number that comes late still shows";
}

TEST_F(BoxNrKarteTest, ALockedBoxShowsItsWarningInTheErrorColourWithTheNumber)
{
    BoxNrKarte *karte = zeige();
    dienst.rundeEndet(QStringLiteral("87654321"));
    // Read before the lock is set, as the reference for both the warning colour and the return to
    // normal.
    const QColor normal = karte->findChild<QLabel *>("box-nr-hinweis")->palette().color(QPalette::WindowText);
    dienst.gesperrt.set(true);
    EXPECT_EQ(ansicht(karte), std::pair(QStringLiteral("This box was reinstalled. Your provider has to reset it in "
                                                       "their management first — give them this number."),
                                        QStringLiteral("8765 4321")));
    const QColor warnung = karte->findChild<QLabel *>("box-nr-hinweis")->palette().color(QPalette::WindowText);
    EXPECT_NE(warnung, normal);
    dienst.gesperrt.set(false);
    EXPECT_EQ(karte->findChild<QLabel *>("box-nr-hinweis")->palette().color(QPalette::WindowText), normal);
}

} // namespace
