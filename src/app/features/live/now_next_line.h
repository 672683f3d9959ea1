#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"
#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

class QAbstractItemView;
class QColor;
class QFont;
class QModelIndex;
class QPainter;
class QRect;

namespace tolvek {

class Clock;
class EpgRepository;
class MessageTexts;
class Scheduler;

/// The programme line under one row of the live channel list: the running programme's time range and title.
/// It takes the guide from the store's memory at once; otherwise it asks the store once the row's channel has
/// stayed the same for 500 ms, so that scrolling past rows costs no requests.
class NowNextLine : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kWarteMs = 500;

    /// The row's channel and, for a bundle, its preferred variant, whose guide is asked first.
    NowNextLine(const LiveChannel &channel, const std::optional<LiveChannel> &preferred, EpgRepository &epg,
                Scheduler &scheduler, QObject *parent = nullptr);

    /// New inputs; asks again only when the channel's or the preferred variant's stream id changed.
    void setInputs(const LiveChannel &channel, const std::optional<LiveChannel> &preferred);

    /// None while nothing is known yet.
    const std::optional<QList<EpgEntry>> &entries() const { return m_entries; }
    /// A request waits or runs.
    bool wartet() const { return m_pendingId.has_value(); }

    struct Text
    {
        QString zeit;
        QString titel;
    };
    /// What the line shows; none without a running programme.
    std::optional<Text> text(const MessageTexts &texte, const Clock &clock) const;
    /// The smaller font of the time range over the title in `font`: the kit's caption size.
    static QFont zeitSchrift(const QFont &font);
    /// Draws the line into `rect`: the time range small and subdued, the title under it, each on one line.
    void malen(QPainter &painter, const QRect &rect, const QFont &font, const QColor &farbe, const MessageTexts &texte,
               const Clock &clock) const;

signals:
    /// An answer of the store arrived.
    void geaendert();

private:
    qint64 primary() const { return m_preferredId.value_or(m_channelId); }
    qint64 fallback() const { return m_channelId; }
    void hole();
    QCoro::Task<> frage(qint64 primary, qint64 fallback);

    EpgRepository *m_epg;
    qint64 m_channelId;
    std::optional<qint64> m_preferredId;
    std::optional<QList<EpgEntry>> m_entries;
    std::optional<qint64> m_pendingId;
    SingleShot m_timer;
};

/// The programme lines of the rows a list view shows, kept by row while the row is visible: a delegate asks
/// for a row's line while painting it, a line whose answer arrives repaints its row, and lines of rows
/// scrolled out of sight are dropped with their pending requests.
class NowNextZeilen : public QObject
{
    Q_OBJECT
public:
    NowNextZeilen(QAbstractItemView *view, EpgRepository &epg, Scheduler &scheduler);

    /// The line of the row at `index`, made or given the row's current inputs.
    const NowNextLine &zeile(const QModelIndex &index, const LiveChannel &channel,
                             const std::optional<LiveChannel> &preferred);
    qsizetype anzahl() const { return m_zeilen.size(); }

private:
    void aufraeumen();

    QPointer<QAbstractItemView> m_view;
    EpgRepository *m_epg;
    Scheduler *m_scheduler;
    QHash<int, NowNextLine *> m_zeilen;
};

} // namespace tolvek
