#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/epg/epg_vorrat_datei.h"
#include "core/utils/observable.h"
#include "offscreen_application.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

using tolvek::EpgEntry;
namespace epgdatei = tolvek::epgdatei;

constexpr qint64 kJetztMs = 1'772'352'000'000;
constexpr qint64 kMinuteMs = 60'000;
constexpr int kEintraege = 60;
const QString kZugang = QStringLiteral("0123456789abcdef0123456789abcdef");

// A full store: the guides of `sender` channels, 60 entries of half an hour each, most of them still to come.
epgdatei::Bestand bestand(int sender)
{
    epgdatei::Bestand out;
    for (int s = 0; s < sender; ++s) {
        epgdatei::Aufzeichnung aufzeichnung;
        aufzeichnung.geholt = kJetztMs - s * kMinuteMs;
        for (int e = 0; e < kEintraege; ++e) {
            const qint64 beginn = kJetztMs + (e - 4) * 30 * kMinuteMs;
            aufzeichnung.eintraege.append(EpgEntry{QStringLiteral("Sendung %1 auf Kanal %2").arg(e).arg(s),
                                                   beginn, beginn + 30 * kMinuteMs,
                                                   QStringLiteral("Eine Beschreibung von einigen Worten, wie sie die "
                                                                  "Anbieter mitschicken.")});
        }
        out.insert(s + 1, aufzeichnung);
    }
    return out;
}

// The load after a start: 10^3 channels of 60 entries read from the file text (in the worker thread).
void BM_EpgVorratLesen(benchmark::State &state)
{
    const QByteArray text = epgdatei::schreiben(kZugang, bestand(int(state.range(0))), kJetztMs).toUtf8();
    for (auto _ : state) {
        const epgdatei::Gelesen gelesen = epgdatei::lesen(text, kZugang, kJetztMs);
        benchmark::DoNotOptimize(gelesen.bestand.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_EpgVorratLesen)->Arg(1000)->Unit(benchmark::kMillisecond);

// The write when the application is paused: the same store made into its file text (in the worker thread).
void BM_EpgVorratSchreiben(benchmark::State &state)
{
    const epgdatei::Bestand voll = bestand(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(epgdatei::schreiben(kZugang, voll, kJetztMs).size());
}
BENCHMARK(BM_EpgVorratSchreiben)->Arg(1000)->Unit(benchmark::kMillisecond);

// A guide asked for while many are in memory: the answer must not cost a walk over all of them.
void BM_EpgRepositoryFrischerKanal(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    // The store writes its file: into a throw-away root, never the user's.
    tolvek::test::TempAppRoot root;
    tolvek::EpgVorrat vorrat;
    tolvek::Observable<int> revision{0};
    const int sender = int(state.range(0));
    tolvek::EpgRepository repository(
        vorrat, revision, nullptr, [](qint64) -> QCoro::Task<tolvek::ProviderResult<QList<EpgEntry>>> {
            co_return tolvek::ProviderResult<QList<EpgEntry>>{{EpgEntry{QStringLiteral("x")}}};
        });
    QCoro::waitFor(vorrat.bereit());
    for (int id = 1; id <= sender; ++id)
        QCoro::waitFor(repository.get(id));
    qint64 id = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(repository.get(id++ % sender + 1)).size());
}
BENCHMARK(BM_EpgRepositoryFrischerKanal)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace
