/*
 * Tests the programme line of a channel row, from its delayed guide request to the painted list.
 * Requests go from `NowNextLine` through a real `EpgRepository` to a gated fetch, which records
 * the asked id and holds the answer until the test gives it. A test therefore moves the fake time
 * on, lets the event loop run with `zeilenSettle`, answers by position in `asked`, and settles
 * again before it looks at the line.
 */
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "features/live/now_next_line.h"
#include "l10n/app_localizations.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

using Guide = ProviderResult<QList<EpgEntry>>;

LiveChannel zeilenKanal(qint64 id)
{
    return LiveChannel({.streamId = id, .name = u"Sender %1"_s.arg(id), .url = u"http://127.0.0.1:8001/%1"_s.arg(id)});
}

// One event can resume a coroutine that posts the next, so a single pass over the queue may not be
// enough; fifty passes let such chains run out without waiting for real time.
void zeilenSettle()
{
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class NowNextLineTest : public ::testing::Test
{
protected:
    // Requests still held are answered while the repository and its store exist, so that no
    // coroutine is left waiting when the members are destroyed.
    void TearDown() override
    {
        m_fetch.answerOpen(Guide{});
        zeilenSettle();
    }

    std::unique_ptr<NowNextLine> zeile(qint64 id, std::optional<qint64> bevorzugt = std::nullopt)
    {
        const std::optional<LiveChannel> variante = bevorzugt ? std::optional(zeilenKanal(*bevorzugt)) : std::nullopt;
        return std::make_unique<NowNextLine>(zeilenKanal(id), variante, m_epg, h.scheduler());
    }

    Guide guide(const QString &titel)
    {
        // The programme runs from ten minutes before to ten minutes after the fake present, so it
        // is the current one at the time of the call.
        const qint64 jetzt = h.scheduler().clock.nowMs();
        return Guide{{EpgEntry{titel, jetzt - 600'000, jetzt + 600'000, std::nullopt}}};
    }

    // Puts a guide for `id` into the store's memory.
    void imSpeicher(qint64 id, const QString &titel)
    {
        // The order matters: the request must have reached the gate before it can be answered, and
        // waiting for the task before the answer would never end. The last entry of `asked` is
        // taken as this request, so `id` must not be in memory yet.
        auto task = m_epg.get(id);
        zeilenSettle();
        m_fetch.answer(m_fetch.asked.size() - 1, guide(titel));
        QCoro::waitFor(std::move(task));
    }

    test::ScreenHarness h;
    Observable<int> m_revision{0};
    EpgVorrat m_vorrat{&h.scheduler().clock, &h.scheduler()};
    test::GatedCalls<qint64, Guide> m_fetch;
    // Declared last because it is built from the store, the revision and the fetch above; it is
    // also destroyed first.
    EpgRepository m_epg{m_vorrat, m_revision, &h.scheduler().clock, m_fetch.fn()};
};

TEST_F(NowNextLineTest, ACachedGuideShowsAtOnceWithoutARequest)
{
    imSpeicher(7, u"Tagesschau"_s);
    const qsizetype gefragt = m_fetch.asked.size();
    auto line = zeile(7);
    ASSERT_TRUE(line->entries());
    EXPECT_FALSE(line->wartet());
    const std::optional<NowNextLine::Text> text = line->text(LEn(), h.scheduler().clock);
    ASSERT_TRUE(text);
    const QDateTime jetzt = h.scheduler().clock.now();
    EXPECT_EQ(text->zeit,
              u"Now: "_s + jetzt.addSecs(-600).toString(u"HH:mm"_s) + u'–' + jetzt.addSecs(600).toString(u"HH:mm"_s));
    EXPECT_EQ(text->titel, u"Tagesschau"_s);
    // Passing the whole delay shows that no request was merely postponed.
    h.advanceMs(NowNextLine::kWarteMs);
    EXPECT_EQ(m_fetch.asked.size(), gefragt);

    // An empty cached guide counts as an answer too, and a guide without a running programme shows nothing.
    auto leer = zeile(8);
    h.advanceMs(NowNextLine::kWarteMs);
    zeilenSettle();
    m_fetch.answerOpen(Guide{});
    zeilenSettle();
    auto nochmal = zeile(8);
    // `entries` holds a value although the list inside is empty: this tells an answer without
    // programmes from no answer yet.
    ASSERT_TRUE(nochmal->entries());
    EXPECT_FALSE(nochmal->wartet());
    EXPECT_FALSE(nochmal->text(LEn(), h.scheduler().clock));
}

TEST_F(NowNextLineTest, ARowChangingTwiceWithin500msAsksOnlyForTheLastAndDropsStaleAnswers)
{
    auto line = zeile(1);
    EXPECT_TRUE(line->wartet());
    h.advanceMs(200);
    line->setInputs(zeilenKanal(2), std::nullopt);
    h.advanceMs(200);
    line->setInputs(zeilenKanal(3), std::nullopt);
    // Each change restarts the delay. The last one came at 400 ms, so the request is due at 900:
    // at 899 nothing has been asked, one millisecond later only channel 3 is.
    h.advanceMs(NowNextLine::kWarteMs - 1);
    zeilenSettle();
    EXPECT_TRUE(m_fetch.asked.isEmpty());
    h.advanceMs(1);
    zeilenSettle();
    ASSERT_EQ(m_fetch.asked, QList<qint64>{3});

    // The row moves on while the request runs: the late answer is not taken.
    int geaendert = 0;
    QObject::connect(line.get(), &NowNextLine::geaendert, [&] { ++geaendert; });
    // The row must change before the answer to request 0 arrives; otherwise the guide of channel 3
    // would rightly be taken.
    line->setInputs(zeilenKanal(4), std::nullopt);
    m_fetch.answer(0, guide(u"Alt"_s));
    zeilenSettle();
    EXPECT_FALSE(line->entries());
    EXPECT_EQ(geaendert, 0);
    h.advanceMs(NowNextLine::kWarteMs);
    zeilenSettle();
    ASSERT_EQ(m_fetch.asked, (QList<qint64>{3, 4}));
    m_fetch.answer(1, guide(u"Neu"_s));
    zeilenSettle();
    EXPECT_EQ(geaendert, 1);
    EXPECT_EQ(line->text(LEn(), h.scheduler().clock)->titel, u"Neu"_s);
}

TEST_F(NowNextLineTest, ThePreferredVariantIsAskedFirstAndTheChannelWhenItHasNoGuide)
{
    auto line = zeile(10, 11);
    h.advanceMs(NowNextLine::kWarteMs);
    zeilenSettle();
    ASSERT_EQ(m_fetch.asked, QList<qint64>{11});
    // An empty guide leads straight on to the channel itself; no time is advanced here, so the
    // second request does not wait for the delay again.
    m_fetch.answer(0, Guide{});
    zeilenSettle();
    ASSERT_EQ(m_fetch.asked, (QList<qint64>{11, 10}));
    m_fetch.answer(1, guide(u"Vom Sender"_s));
    zeilenSettle();
    EXPECT_EQ(line->text(LEn(), h.scheduler().clock)->titel, u"Vom Sender"_s);

    // Unchanged ids ask nothing; a changed preferred variant asks again.
    line->setInputs(zeilenKanal(10), zeilenKanal(11));
    EXPECT_FALSE(line->wartet());
    // The fallback above stored the guide under id 10, so the line has its text within this call,
    // without the event loop running.
    line->setInputs(zeilenKanal(10), std::nullopt);
    EXPECT_FALSE(line->wartet()) << "the channel's own guide is in memory now";
    EXPECT_EQ(line->text(LEn(), h.scheduler().clock)->titel, u"Vom Sender"_s);
}

// A list of channels whose delegate paints each row's programme line.
class ZeilenKanaele final : public QAbstractListModel
{
public:
    explicit ZeilenKanaele(int anzahl) : m_anzahl(anzahl) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_anzahl; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }

private:
    int m_anzahl;
};

class ZeilenMaler final : public QStyledItemDelegate
{
public:
    NowNextZeilen *zeilen = nullptr;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        zeilen->zeile(index, zeilenKanal(index.row() + 1), std::nullopt)
            .malen(*painter, option.rect, option.font, option.palette.color(QPalette::Text), LEn(), Clock::system());
    }
    // The fixed height of 72 pixels bounds how many rows fit into the window, which the limits on
    // the number of lines rely on.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {400, 72}; }
};

TEST_F(NowNextLineTest, AViewKeepsLinesOnlyForTheRowsItShows)
{
    ZeilenKanaele model(1000);
    auto *view = new QListView(h.window());
    view->setUniformItemSizes(true);
    view->setModel(&model);
    ZeilenMaler maler;
    // Set before the delegate is installed, since `paint` uses the pointer without a check.
    maler.zeilen = new NowNextZeilen(view, m_epg, h.scheduler());
    view->setItemDelegate(&maler);
    h.show(view);
    view->grab();
    const qsizetype sichtbar = maler.zeilen->anzahl();
    EXPECT_GE(sichtbar, 9);
    EXPECT_LE(sichtbar, 12);

    // The first rows leave the view before their delay has passed, so their lines are gone without
    // having asked; channel 1 must not appear in `asked`.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->grab();
    // One more is allowed because at the end of the list a row can be cut off at the top edge.
    EXPECT_LE(maler.zeilen->anzahl(), sichtbar + 1);
    h.advanceMs(NowNextLine::kWarteMs);
    zeilenSettle();
    // The store runs four requests at a time; answering lets the others follow.
    for (qsizetype i = 0; i < m_fetch.asked.size(); ++i) {
        // `asked` grows while the loop runs, as each answer frees a place for a waiting request;
        // the loop reads its size anew on every pass.
        m_fetch.answer(i, Guide{});
        zeilenSettle();
    }
    EXPECT_EQ(m_fetch.asked.size(), maler.zeilen->anzahl()) << "only rows in sight ask, once each";
    EXPECT_TRUE(m_fetch.asked.contains(1000));
    EXPECT_FALSE(m_fetch.asked.contains(1));
    // The view does not own its delegate and outlives this function as a child of the window, so
    // it must let go of the local object first.
    view->setItemDelegate(nullptr);
}

} // namespace
