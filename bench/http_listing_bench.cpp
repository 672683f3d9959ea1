#include "core/library/http_listing.h"

#include <benchmark/benchmark.h>

// The two listing parsers on 512 KiB pages built against them: unclosed tags that a backtracking pattern would scan
// to the end of the page from each of their starts, and a plain index of as many links.
namespace {

constexpr qsizetype kGroesse = 512 * 1024;

QString wiederholt(const QString &stueck)
{
    QString seite;
    seite.reserve(kGroesse + stueck.size());
    while (seite.size() < kGroesse)
        seite += stueck;
    return seite;
}

void BM_WebdavNamesUnclosedTags(benchmark::State &state)
{
    const QString seite = wiederholt(QStringLiteral("<href "));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::webdavNames(seite));
    state.SetBytesProcessed(state.iterations() * seite.size() * 2);
}
BENCHMARK(BM_WebdavNamesUnclosedTags)->Unit(benchmark::kMillisecond);

void BM_IndexLinksUnquotedHrefs(benchmark::State &state)
{
    const QString seite = wiederholt(QStringLiteral("<a href=x "));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::indexLinks(seite));
    state.SetBytesProcessed(state.iterations() * seite.size() * 2);
}
BENCHMARK(BM_IndexLinksUnquotedHrefs)->Unit(benchmark::kMillisecond);

// Listings at the size cap whose one name is all "&" with no ";" behind them: each "&" may start a reference.
QString ampersandsAtTheCap(const QString &vorher, const QString &nachher)
{
    return vorher + QString(tolvek::kListingMaxBytes - vorher.size() - nachher.size(), u'&') + nachher;
}

void BM_WebdavNamesAmpersandsAtTheCap(benchmark::State &state)
{
    const QString seite = ampersandsAtTheCap(QStringLiteral("<d:href>/dav/"), QStringLiteral(".mkv</d:href>"));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::webdavNames(seite));
    state.SetBytesProcessed(state.iterations() * seite.size());
}
BENCHMARK(BM_WebdavNamesAmpersandsAtTheCap)->Unit(benchmark::kMillisecond);

void BM_IndexLinksAmpersandsAtTheCap(benchmark::State &state)
{
    const QString seite = ampersandsAtTheCap(QStringLiteral("<a href=\""), QStringLiteral(".mkv\">x</a>"));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::indexLinks(seite));
    state.SetBytesProcessed(state.iterations() * seite.size());
}
BENCHMARK(BM_IndexLinksAmpersandsAtTheCap)->Unit(benchmark::kMillisecond);

void BM_IndexLinksPlainIndex(benchmark::State &state)
{
    const QString seite = wiederholt(QStringLiteral("<a href=\"Film &amp; Serie 01.mkv\">Film 01.mkv</a>\n"));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::indexLinks(seite));
    state.SetBytesProcessed(state.iterations() * seite.size() * 2);
}
BENCHMARK(BM_IndexLinksPlainIndex)->Unit(benchmark::kMillisecond);

} // namespace
