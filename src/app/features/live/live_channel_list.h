#pragma once

#include "features/live/live_channel_model.h"
#include "features/shared/zeilen_knopf_liste.h"

#include <QStyledItemDelegate>

namespace tolvek {

class Clock;
class EpgRepository;
class NowNextZeilen;
class PlakatAbruf;
class Scheduler;

/// Paints one channel row: the position and the logo in the lead block, the title, the programme running now,
/// the quality summary of a bundle and the favourite star.
class LiveChannelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kZeilenHoehe = 76;
    static constexpr int kRand = 12;
    static constexpr int kLeadBreite = 78;
    static constexpr int kNummerBreite = 34;
    static constexpr int kLogo = 40;
    static constexpr int kLogoDecode = 96;
    static constexpr int kSternBreite = 48;

    LiveChannelDelegate(const LiveChannelModel &model, NowNextZeilen &zeilen, PlakatAbruf &logos, Clock &clock,
                        QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// Where a row's star sits inside the row's rectangle: at its trailing end, on the left right to left.
    static QRect sternRect(const QRect &zeile, Qt::LayoutDirection richtung);
    /// The row's star holds the focus (the row itself then shows no ring).
    void setSternFokus(int row) { m_sternFokus = row; }

private:
    const LiveChannelModel &m_model;
    NowNextZeilen &m_zeilen;
    PlakatAbruf &m_logos;
    Clock &m_clock;
    int m_sternFokus = -1;
};

/// The live channel list: the rows of `LiveChannelModel` painted by `LiveChannelDelegate`, built only as far as
/// they are seen. Each row has a second focus stop, its favourite star ("live-stern"): arrow-right moves from the
/// row to its star and from there to what lies right of the list, arrow-left goes back; OK on the star, or a tap
/// on it, toggles the favourite. OK or a tap elsewhere on a row picks it.
class LiveChannelList : public ZeilenKnopfListe
{
    Q_OBJECT
public:
    LiveChannelList(EpgRepository &epg, Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr);

    LiveChannelModel *channels() const { return m_model; }
    /// The star of the current row, a focus stop of its own.
    QWidget *stern() const { return knopf(1); }

    /// For the arrow-key group around the list: arrow-right on a focused row moves to its star, anywhere else
    /// beyond the list (`setRechterRand`, as from the star).
    bool rechterRand() override;

signals:
    /// A star toggled the favourites.
    void favoritGeaendert(int row);
    /// A row gained the focus (its number), or the rows lost it (-1).
    void zeileFokus(int row);

protected:
    void knopfGedrueckt(int nummer, int row) override;
    void knopfFokusZeigen(int row, int nummer) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void toggle(int row);

    LiveChannelModel *m_model;
    NowNextZeilen *m_zeilen;
    PlakatAbruf *m_logos;
    LiveChannelDelegate *m_delegate = nullptr;
};

} // namespace tolvek
