#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "features/live/now_next_line.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

namespace {

using Guide = tolvek::ProviderResult<QList<tolvek::EpgEntry>>;
constexpr int kZeilenHoehe = 72;
// The rows scrolled through before starting at the top again; the store keeps their guides in the cached case.
constexpr int kDurchlauf = 6'000;

class Kanaele final : public QAbstractListModel
{
public:
    explicit Kanaele(int anzahl)
    {
        m_kanaele.reserve(anzahl);
        for (int i = 1; i <= anzahl; ++i)
            m_kanaele.append(tolvek::LiveChannel({.streamId = i,
                                                  .name = QStringLiteral("DE: Sender %1 HD").arg(i),
                                                  .url = QStringLiteral("http://127.0.0.1:9/live/u/p/%1.ts").arg(i)}));
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_kanaele.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_kanaele.at(index.row()).name()) : QVariant();
    }
    const tolvek::LiveChannel &kanal(int row) const { return m_kanaele.at(row); }

private:
    QList<tolvek::LiveChannel> m_kanaele;
};

// A channel row as the channel list paints it: the name, and under it the programme line.
class ZeilenMaler final : public QStyledItemDelegate
{
public:
    ZeilenMaler(const Kanaele &model, tolvek::Clock &clock) : m_model(model), m_clock(clock) {}
    tolvek::NowNextZeilen *zeilen = nullptr;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const tolvek::LiveChannel &kanal = m_model.kanal(index.row());
        const QRect oben(option.rect.left() + 8, option.rect.top() + 4, option.rect.width() - 16, 24);
        painter->drawText(oben, Qt::AlignLeft | Qt::AlignVCenter, kanal.name());
        const QRect unten(oben.left(), oben.bottom() + 2, oben.width(), option.rect.bottom() - oben.bottom() - 2);
        zeilen->zeile(index, kanal, std::nullopt)
            .malen(*painter, unten, option.font, option.palette.color(QPalette::Text), m_texte, m_clock);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {480, kZeilenHoehe}; }

private:
    const Kanaele &m_model;
    tolvek::Clock &m_clock;
    tolvek::LEn m_texte;
};

QCoro::Task<Guide> sofort(tolvek::Clock *clock, qint64)
{
    const qint64 jetzt = clock->nowMs();
    co_return Guide{
        {tolvek::EpgEntry{QStringLiteral("Nachrichten am Abend"), jetzt - 600'000, jetzt + 1'200'000,
                          std::nullopt}}};
}

// A shown list of `anzahl` channels on a television's height; with `imSpeicher` every guide is in the store's
// memory, else none is and every row arms its wait.
struct Liste
{
    Liste(int anzahl, bool imSpeicher) : model(anzahl), maler(model, scheduler.clock)
    {
        if (imSpeicher) {
            for (int i = 1; i <= std::min(anzahl, kDurchlauf + 1080 / kZeilenHoehe + 1); ++i)
                QCoro::waitFor(epg.get(i));
        }
        view.setUniformItemSizes(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        maler.zeilen = new tolvek::NowNextZeilen(&view, epg, scheduler);
        view.setItemDelegate(&maler);
        view.resize(480, 1080);
        view.show();
        QCoreApplication::processEvents();
    }

    // Scrolls one screen on, back to the top after `kDurchlauf` rows, and paints it.
    void blaettern()
    {
        QScrollBar *leiste = view.verticalScrollBar();
        const int naechste = leiste->value() + leiste->pageStep();
        leiste->setValue(naechste > std::min(leiste->maximum(), kDurchlauf * kZeilenHoehe) ? 0 : naechste);
        view.viewport()->repaint();
    }

    struct ApplicationFirst
    {
        ApplicationFirst() { tolvek::bench::ensureApplication(); }
    } application;
    tolvek::test::TempAppRoot root;
    tolvek::test::FakeScheduler scheduler;
    tolvek::Observable<int> revision{0};
    tolvek::EpgVorrat vorrat{&scheduler.clock, &scheduler};
    tolvek::EpgRepository epg{vorrat, revision, &scheduler.clock,
                              [clock = &scheduler.clock](qint64 id) { return sofort(clock, id); }};
    Kanaele model;
    ZeilenMaler maler;
    QListView view;
};

void blaettern(benchmark::State &state, bool imSpeicher)
{
    Liste liste(int(state.range(0)), imSpeicher);
    const int proSeite = 1080 / kZeilenHoehe;
    for (auto _ : state)
        liste.blaettern();
    state.SetItemsProcessed(state.iterations() * proSeite);
    state.counters["zeilen"] = double(liste.maler.zeilen->anzahl());
}

} // namespace

// One screen further through the channel list, painted, with every guide in memory; target: under 16 ms.
static void BM_NowNextScrollCached(benchmark::State &state)
{
    blaettern(state, true);
}
BENCHMARK(BM_NowNextScrollCached)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with no guide in memory: each row that comes into sight only arms its wait.
static void BM_NowNextScrollUncached(benchmark::State &state)
{
    blaettern(state, false);
}
BENCHMARK(BM_NowNextScrollUncached)->Arg(100000)->Unit(benchmark::kMillisecond);
