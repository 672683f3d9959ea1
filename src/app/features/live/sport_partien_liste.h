#pragma once

#include "core/sport/sport_partien.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

namespace tolvek {

/// One match as the list shows it, its texts already made.
struct SportZeile
{
    SportPartie partie;
    bool laeuft = false;
    /// When it starts ("Today 20:45"); shown while it does not run.
    QString wann;
    /// League and time span, the empty ones left out.
    QString zweite;
    /// The names of the channels that show it.
    QStringList sender;
};

/// The matches of the sport guide for its list; a row's key is "<title>|<start ms>".
class SportPartienModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setZeilen(QList<SportZeile> zeilen);
    const SportZeile *zeile(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SportZeile> m_zeilen;
};

/// Paints a match as a wide row of three lines or, on a narrow layout, as a card.
class SportPartieDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SportPartieDelegate(QListView *view, QString liveText);

    void setSchmal(bool schmal) { m_schmal = schmal; }
    void setLiveText(const QString &text) { m_live = text; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Masse;
    Masse masse(const SportZeile &z, int breite) const;
    void paintLiveBadge(QPainter &p, const QRectF &platz) const;

    QListView *m_view;
    QString m_live;
    bool m_schmal = false;
};

/// The list view of the matches. `tasten` sees every key press first and answers whether it handled it.
class SportListe : public QListView
{
    Q_OBJECT
public:
    explicit SportListe(QWidget *parent = nullptr);

    std::function<bool(QKeyEvent *)> tasten;

signals:
    /// OK or a click on a match.
    void gewaehlt(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tolvek
