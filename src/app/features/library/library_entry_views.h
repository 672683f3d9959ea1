#pragma once

#include "core/library/library_scanner.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QSet>
#include <QStyledItemDelegate>

namespace tolvek {

/// The files of a category page, one row each; a row's key is "eintrag:<name>".
class MediaEintragModell : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setEintraege(QList<MediaEntry> eintraege);
    const QList<MediaEntry> &eintraege() const { return m_eintraege; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<MediaEntry> m_eintraege;
};

/// A video row: its cover in a 60 × 84 box with rounded corners (the film symbol on a dark field until one is found,
/// or when none is), the cleaned title on at most two lines, the size, the folder and "Network" joined by "  •  ",
/// a play symbol at the end. A row's cover is looked up once, when the row is first painted, and decoded at 120 off
/// the interface thread; at most `kVorrat` decoded covers are kept.
class VideoZeilenDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kHoehe = 100;
    static constexpr int kCoverDecode = 120;
    static constexpr int kVorrat = 240;

    explicit VideoZeilenDelegate(MediaEintragModell *modell, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    /// How many covers are decoded and kept.
    int gehalten() const { return m_covers.size(); }

signals:
    /// A row's cover arrived: the row is painted again.
    void geladen(int row);

private:
    QCoro::Task<> coverHolen(QString schluessel, int row, MediaEntry eintrag);

    MediaEintragModell *m_modell;
    mutable QCache<QString, QImage> m_covers;
    /// Rows whose lookup ran or runs: each is asked once while this delegate lives.
    mutable QSet<QString> m_gefragt;
};

/// An image tile: the photo decoded at 320 off the interface thread when its tile is first painted, filling the
/// tile with rounded corners; a broken-image mark when it cannot be had. At most `kVorrat` decoded photos are kept.
class BildKachelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kDecodeBreite = 320;
    static constexpr int kVorrat = 240;

    static constexpr int kKachel = 160;

    BildKachelDelegate(MediaEintragModell *modell, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    /// How many photos are decoded and kept.
    int gehalten() const { return m_bilder.size(); }

signals:
    /// A photo arrived or failed: its tile is painted again.
    void geladen(int row);

private:
    QCoro::Task<> laden(QString schluessel, int row, MediaEntry eintrag);

    MediaEintragModell *m_modell;
    mutable QCache<QString, QImage> m_bilder;
    mutable QSet<QString> m_laufend;
    mutable QSet<QString> m_fehler;
};

/// The detail line of a video row.
QString videoAngaben(const class L &l, const MediaEntry &eintrag);

} // namespace tolvek
