/*
 * Fetches, holds and paints the programme lines of list rows. New inputs run hole(), which takes
 * entries already in memory or arms a timer that starts the coroutine frage(); its answer is
 * stored and announced with geaendert(), upon which NowNextZeilen repaints the row. m_pendingId
 * links these steps, since it names the request whose answer may still be stored. The running
 * programme is picked from the entries at each text() call, so a change of programme within them
 * needs no new request.
 */
#include "features/live/now_next_line.h"

#include "core/config/app_theme.h"
#include "core/epg/epg_repository.h"
#include "core/utils/detached_task.h"
#include "features/live/programm_zeilen.h"
#include "l10n/message_texts.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

namespace tolvek {

namespace {

std::optional<qint64> idVon(const std::optional<LiveChannel> &channel)
{
    return channel ? std::optional<qint64>(channel->streamId()) : std::nullopt;
}

} // namespace

NowNextLine::NowNextLine(const LiveChannel &channel, const std::optional<LiveChannel> &preferred, EpgRepository &epg,
                         Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_epg(&epg), m_channelId(channel.streamId()), m_preferredId(idVon(preferred)),
      m_timer(scheduler, this)
{
    hole();
}

void NowNextLine::setInputs(const LiveChannel &channel, const std::optional<LiveChannel> &preferred)
{
    const std::optional<qint64> preferredId = idVon(preferred);
    // Unchanged ids must return here: hole() would restart the wait, and a row repainted more
    // often than every 500 ms would never get to ask.
    if (channel.streamId() == m_channelId && preferredId == m_preferredId)
        return;
    m_channelId = channel.streamId();
    m_preferredId = preferredId;
    hole();
}

void NowNextLine::hole()
{
    // The waiting callback holds the previous ids and would ask for a channel the row no longer
    // shows.
    m_timer.cancel();
    // A hit sends no signal: hole() runs only inside the constructor and setInputs(), so their
    // caller can read the entries straight afterwards.
    if (std::optional<QList<EpgEntry>> da = m_epg->bereitsDaFuerBuendel(primary(), fallback())) {
        m_entries = std::move(da);
        m_pendingId.reset();
        return;
    }
    m_entries.reset();
    const qint64 p = primary();
    const qint64 f = fallback();
    m_pendingId = p;
    m_timer.start(kWarteMs, [this, p, f] { startDetached(frage(p, f)); });
}

QCoro::Task<> NowNextLine::frage(qint64 primary, qint64 fallback)
{
    // The line can be deleted while the coroutine is suspended, for instance when its row scrolls
    // away, so this guard is tested before a member is touched.
    QPointer<NowNextLine> self(this);
    QList<EpgEntry> entries = co_await m_epg->forBundle(primary, fallback);
    // If the row went from id 7 to id 9 meanwhile, m_pendingId is 9 and the answer for 7 is
    // dropped.
    if (!self || m_pendingId != primary)
        co_return;
    m_entries = std::move(entries);
    m_pendingId.reset();
    emit geaendert();
}

std::optional<NowNextLine::Text> NowNextLine::text(const MessageTexts &texte, const Clock &clock) const
{
    if (!m_entries)
        return std::nullopt;
    const std::optional<EpgEntry> jetzt = ProgrammZeilen::laufend(*m_entries, clock);
    if (!jetzt)
        return std::nullopt;
    return Text{texte.liveJetztZeit(ProgrammZeilen::zeitspanne(*jetzt)), jetzt->title};
}

QFont NowNextLine::zeitSchrift(const QFont &font)
{
    return textFont(TextStyle::caption, font);
}

// Only the width of `rect` limits the text. The heights come from the two fonts, so the caller
// must give a rect tall enough for both lines.
void NowNextLine::malen(QPainter &painter, const QRect &rect, const QFont &font, const QColor &farbe,
                        const MessageTexts &texte, const Clock &clock) const
{
    const std::optional<Text> zeilen = text(texte, clock);
    if (!zeilen)
        return;
    const QFont klein = zeitSchrift(font);
    const QFontMetrics kleinMasse(klein);
    const QFontMetrics masse(font);
    painter.save();
    QColor gedaempft = farbe;
    gedaempft.setAlphaF(0.6f);
    painter.setFont(klein);
    painter.setPen(gedaempft);
    const QRect oben(rect.left(), rect.top(), rect.width(), kleinMasse.height());
    painter.drawText(oben, Qt::AlignLeft | Qt::AlignVCenter,
                     kleinMasse.elidedText(zeilen->zeit, Qt::ElideRight, rect.width()));
    painter.setFont(font);
    painter.setPen(farbe);
    // QRect::bottom() is top + height - 1, so the added 1 puts the title directly below: top 10
    // and height 14 give bottom 23 and a title at 24.
    const QRect unten(rect.left(), oben.bottom() + 1, rect.width(), masse.height());
    painter.drawText(unten, Qt::AlignLeft | Qt::AlignVCenter,
                     masse.elidedText(zeilen->titel, Qt::ElideRight, rect.width()));
    painter.restore();
}

NowNextZeilen::NowNextZeilen(QAbstractItemView *view, EpgRepository &epg, Scheduler &scheduler)
    : QObject(view), m_view(view), m_epg(&epg), m_scheduler(&scheduler)
{
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &NowNextZeilen::aufraeumen);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &NowNextZeilen::aufraeumen);
}

const NowNextLine &NowNextZeilen::zeile(const QModelIndex &index, const LiveChannel &channel,
                                        const std::optional<LiveChannel> &preferred)
{
    // An unknown row gets a null pointer inserted, and the reference lets the new line be stored
    // in that slot.
    NowNextLine *&line = m_zeilen[index.row()];
    if (line) {
        line->setInputs(channel, preferred);
        return *line;
    }
    line = new NowNextLine(channel, preferred, *m_epg, *m_scheduler, this);
    const int row = index.row();
    // The row number is captured because a QModelIndex is not meant to be kept; a fresh index is
    // built when the answer arrives.
    connect(line, &NowNextLine::geaendert, this, [this, row] {
        if (m_view && m_view->model())
            m_view->update(m_view->model()->index(row, 0, m_view->rootIndex()));
    });
    return *line;
}

void NowNextZeilen::aufraeumen()
{
    if (!m_view)
        return;
    const QRect sichtbar = m_view->viewport()->rect();
    for (auto it = m_zeilen.begin(); it != m_zeilen.end();) {
        const QModelIndex index =
            m_view->model() ? m_view->model()->index(it.key(), 0, m_view->rootIndex()) : QModelIndex();
        // A row the model no longer has yields an invalid index and loses its line too.
        if (index.isValid() && m_view->visualRect(index).intersects(sichtbar)) {
            ++it;
            continue;
        }
        // Deletion clears the QPointer in a suspended frage(), which then ends without storing its
        // answer.
        delete it.value();
        it = m_zeilen.erase(it);
    }
}

} // namespace tolvek
