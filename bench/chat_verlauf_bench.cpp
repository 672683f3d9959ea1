#include "core/support/support_service.h"
#include "features/shared/after_frame.h"
#include "features/shared/scroll_text.h"
#include "features/support/chat_verlauf_ansicht.h"
#include "features/support/chat_verlauf_modell.h"
#include "features/support/lange_nachricht.h"
#include "features/support/support_hinweis.h"
#include "features/support/supporter_thread_liste.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "thread_zeit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using tolvek::bench::threadZeitNs;

/// As many characters as a message can have: the support list's body cap.
constexpr qsizetype kAmDeckel = tolvek::SupportService::kListeHoechstens;

QString satzFolge(qsizetype laenge)
{
    const QString satz = QStringLiteral("Bitte starten Sie die Box einmal neu und melden Sie sich dann wieder. ");
    QString text;
    text.reserve(laenge + satz.size());
    while (text.size() < laenge)
        text += satz;
    text.truncate(laenge);
    return text;
}

// A conversation of `anzahl` messages of mixed length, and one of `lang` characters at its end when given, in a
// shown window of a television's size.
struct Verlauf
{
    Verlauf(int anzahl, qsizetype lang = 0)
    {
        tolvek::setLocalizationScope(&fenster, QStringLiteral("en"));
        QList<tolvek::ChatMessage> nachrichten;
        for (int i = 1; i <= anzahl; ++i)
            nachrichten.append({i, i % 2 == 0, satzFolge(20 + (i * 37) % 600),
                                QDateTime(QDate(2026, 3, 5), QTime(14, i % 60)), std::nullopt});
        if (lang > 0)
            nachrichten.append(
                {anzahl + 1, true, satzFolge(lang), QDateTime(QDate(2026, 3, 5), QTime(15, 0)), std::nullopt});
        modell.anhaengen(nachrichten);
        ansicht = new tolvek::ChatVerlaufAnsicht(&modell, &fenster);
        ansicht->setGeometry(0, 0, 960, 540);
        fenster.resize(960, 540);
        fenster.show();
        QCoreApplication::processEvents();
        bild = QImage(ansicht->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    /// One frame of the view as it would reach the screen.
    void malen()
    {
        QPainter maler(&bild);
        ansicht->viewport()->render(&maler);
    }

    struct ApplicationFirst
    {
        ApplicationFirst() { tolvek::bench::ensureApplication(); }
    } application;
    QWidget fenster;
    tolvek::ChatVerlaufModell modell;
    tolvek::ChatVerlaufAnsicht *ansicht = nullptr;
    QImage bild;
};

} // namespace

// Scrolling a conversation of 1,000 messages by a wheel step and painting the frame: one frame is 16.7 ms.
static void BM_ChatVerlaufScrollen(benchmark::State &state)
{
    Verlauf v(int(state.range(0)));
    QScrollBar *leiste = v.ansicht->verticalScrollBar();
    int richtung = 120;
    for (auto _ : state) {
        if (leiste->value() + richtung > leiste->maximum() || leiste->value() + richtung < 0)
            richtung = -richtung;
        leiste->setValue(leiste->value() + richtung);
        v.malen();
    }
}
BENCHMARK(BM_ChatVerlaufScrollen)->Arg(1000)->Unit(benchmark::kMillisecond);

// A conversation that ends with one message of 4,000,000 characters: the view measured afresh (a new width) and
// painted at its end, where the long bubble is.
static void BM_ChatVerlaufLangeNachricht(benchmark::State &state)
{
    Verlauf v(20, state.range(0));
    v.ansicht->zumEnde();
    QCoreApplication::processEvents();
    int breite = 960;
    for (auto _ : state) {
        breite = breite == 960 ? 940 : 960;
        v.ansicht->resize(breite, 540);
        QCoreApplication::processEvents();
        v.ansicht->scrollToBottom();
        v.malen();
    }
}
BENCHMARK(BM_ChatVerlaufLangeNachricht)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

// The new-message notice's text for such a message: built and measured as its dialog does.
static void BM_HinweisLangeNachricht(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    const QString text = satzFolge(state.range(0));
    for (auto _ : state) {
        tolvek::ScrollText feld(tolvek::gekappt(text, tolvek::kGezeigteZeichen), 200);
        benchmark::DoNotOptimize(feld.heightForWidth(480));
    }
}
BENCHMARK(BM_HinweisLangeNachricht)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

// "Show all" on a message at the support list's body cap, with words (1) and without a blank (0): from OK on the
// bubble until the whole text is in the view, with the frames painted between. The counter is the interface
// thread's longest single turn in its own time; one frame is 16.7 ms.
static void BM_GanzeNachrichtAmDeckel(benchmark::State &state)
{
    Verlauf v(20);
    v.modell.anhaengen({{21, true, state.range(0) ? satzFolge(kAmDeckel) : QString(kAmDeckel, QLatin1Char('x')),
                         QDateTime(QDate(2026, 3, 5), QTime(15, 0)), std::nullopt}});
    QCoreApplication::processEvents();
    qint64 laengster = 0;
    for (auto _ : state) {
        const qint64 anfang = threadZeitNs();
        emit v.ansicht->activated(v.modell.index(20, 0)); // OK on the bubble
        laengster = std::max(laengster, threadZeitNs() - anfang);
        while (tolvek::pendingAfterFrameCalls() > 0) {
            const qint64 turn = threadZeitNs();
            QCoreApplication::processEvents();
            laengster = std::max(laengster, threadZeitNs() - turn);
        }
        state.PauseTiming();
        for (QDialog *dialog : v.fenster.findChildren<QDialog *>())
            delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = double(laengster) / 1e6;
}
BENCHMARK(BM_GanzeNachrichtAmDeckel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The marquee's text for a message at the cap, with words (1) and without a blank (0).
static void BM_LaufschriftTextAmDeckel(benchmark::State &state)
{
    const QString text = state.range(0) ? satzFolge(kAmDeckel) : QString(kAmDeckel, QLatin1Char('x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::SupportHinweis::gekuerzt(text));
}
BENCHMARK(BM_LaufschriftTextAmDeckel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One row of the supporter's inbox painted whose name and last message are at the cap: a frame's share of the
// interface thread.
static void BM_SupporterZeileAmDeckel(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    QWidget seite;
    tolvek::setLocalizationScope(&seite, QStringLiteral("en"));
    tolvek::SupporterThreadModell modell([] { return qint64(1'800'000'000); }, &seite);
    tolvek::ChatThread faden;
    faden.accountKey = QStringLiteral("a1b2c3d4e5f6a7b8");
    faden.displayName = satzFolge(kAmDeckel);
    faden.lastBody = satzFolge(kAmDeckel);
    faden.expiresAt = 1'800'000'000 + 86'400;
    modell.setThreads({faden});
    tolvek::SupporterThreadZeile zeile;
    QImage bild(960, tolvek::SupporterThreadZeile::kHoehe, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.rect = bild.rect();
    for (auto _ : state) {
        QPainter maler(&bild);
        zeile.paint(&maler, option, modell.index(0, 0));
    }
}
BENCHMARK(BM_SupporterZeileAmDeckel)->Unit(benchmark::kMillisecond);
