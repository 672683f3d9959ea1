#include "features/shared/scroll_text.h"
#include "features/support/chat_verlauf_ansicht.h"
#include "features/support/chat_verlauf_modell.h"
#include "features/support/lange_nachricht.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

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
            nachrichten.append({anzahl + 1, true, satzFolge(lang), QDateTime(QDate(2026, 3, 5), QTime(15, 0)),
                                std::nullopt});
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
        tolvek::ScrollText feld(tolvek::gekappt(text), 200);
        benchmark::DoNotOptimize(feld.heightForWidth(480));
    }
}
BENCHMARK(BM_HinweisLangeNachricht)->Arg(4'000'000)->Unit(benchmark::kMillisecond);
