#include "core/config/app_settings.h"
#include "core/config/fremde_lizenzen.h"
#include "features/settings/lizenzen_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/scroll_text.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "thread_zeit.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using tolvek::bench::threadZeitNs;

// The licence page of a build with the trailer module, opened on a television (1) or with a pointer (0) in a window
// of the television's size, until every notice is set. The counters are the interface thread's own time for that
// and its longest single turn: keys of the remote wait as long as a turn takes; one frame is 16.7 ms.
static void BM_LizenzenSeiteSetztAlleHinweise(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    static const bool angemeldet = [] {
        tolvek::fremdeLizenzenAnmelden();
        tolvek::webEngineLizenzAnmelden();
        return true;
    }();
    (void)angemeldet;
    tolvek::AppSettings::instance().tvMode = state.range(0) == 1;
    QWidget fenster;
    tolvek::setLocalizationScope(&fenster, QStringLiteral("en"));
    auto *spalte = new QVBoxLayout(&fenster);
    spalte->setContentsMargins(0, 0, 0, 0);
    fenster.resize(960, 540);
    fenster.show();
    QCoreApplication::processEvents();
    qint64 gesamt = 0;
    qint64 laengster = 0;
    for (auto _ : state) {
        auto *seite = new tolvek::LizenzenScreen(&fenster);
        spalte->addWidget(seite);
        do {
            const qint64 turn = threadZeitNs();
            QCoreApplication::processEvents();
            const qint64 dauer = threadZeitNs() - turn;
            gesamt += dauer;
            laengster = std::max(laengster, dauer);
        } while (tolvek::pendingAfterFrameCalls() > 0 ||
                 seite->findChildren<tolvek::ScrollText *>().size() < tolvek::FremdeLizenzen::anzahl());
        state.PauseTiming();
        delete seite;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["thread_ms"] = double(gesamt) / 1e6 / double(state.iterations());
    state.counters["longest_turn_ms"] = double(laengster) / 1e6;
    tolvek::AppSettings::instance().tvMode = false;
}
BENCHMARK(BM_LizenzenSeiteSetztAlleHinweise)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
