/*
 * Feeds media lists: a flat model of entries and two delegates, one painting video rows with a
 * cover, one painting square photo tiles. Both delegates read the MediaEntry straight from the
 * model and load pictures on demand. Painting an entry that has no picture yet starts a detached
 * coroutine, which stores the image under the entry's key and emits geladen with the row. Sets of
 * keys keep repaints from starting a load that is already under way.
 */
#include "features/library/library_entry_views.h"

#include "core/config/app_theme.h"
#include "core/library/cover_resolver.h"
#include "core/utils/detached_task.h"
#include "features/library/lib_image.h"
#include "features/recordings/recording_format.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "l10n/app_localizations.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tolvek {

namespace {

constexpr int kEintragCoverBreite = 60;
constexpr int kEintragCoverHoehe = 84;
constexpr qreal kEintragEcke = 8;
// The broken-image mark: the warning symbol, as the font has no broken-image one.
constexpr MaterialSymbol kBildKaputt = MaterialSymbol::warning;

// Needs both the row's focus flag and a view that holds the keyboard focus; without an item view
// as the widget it is false.
bool zeileFokussiert(const QStyleOptionViewItem &option)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return view && view->hasFocus() && (option.state & QStyle::State_HasFocus);
}

QColor eintragFarbe()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.65f);
    return farbe;
}

} // namespace

// Replaces the whole list within a model reset, so views drop their current index and persistent
// indexes become invalid.
void MediaEintragModell::setEintraege(QList<MediaEntry> eintraege)
{
    beginResetModel();
    m_eintraege = std::move(eintraege);
    endResetModel();
}

int MediaEintragModell::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_eintraege.size());
}

QVariant MediaEintragModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_eintraege.size())
        return {};
    const MediaEntry &e = m_eintraege.at(index.row());
    // The key comes from the name and not the row number, so an entry keeps it when a new list
    // puts it elsewhere.
    if (role == kRowKeyRole)
        return QStringLiteral("eintrag:") + e.name;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return e.name;
    return {};
}

// Joins only the parts that exist, so no separator is left dangling: an entry of unknown or zero
// size in a folder shows the folder alone.
QString videoAngaben(const L &l, const MediaEntry &eintrag)
{
    QStringList teile;
    if (eintrag.size && *eintrag.size > 0)
        teile << formatBytes(*eintrag.size);
    if (!eintrag.folder.isEmpty())
        teile << eintrag.folder;
    if (eintrag.url)
        teile << l.libnetwork();
    return teile.join(QStringLiteral("  \u2022  "));
}

VideoZeilenDelegate::VideoZeilenDelegate(MediaEintragModell *modell, QObject *parent)
    : QStyledItemDelegate(parent), m_modell(modell), m_covers(kVorrat)
{}

// Takes its arguments by value, because the entry in paint is a reference into the model's list,
// which may be replaced during the waits. The delegate may be deleted then as well, so `self` is
// checked after each one before a member is touched. A failed lookup or load ends quietly and the
// row goes on showing the film symbol.
QCoro::Task<> VideoZeilenDelegate::coverHolen(QString schluessel, int row, MediaEntry eintrag)
{
    QPointer<VideoZeilenDelegate> self(this);
    QCoro::Task<std::optional<QString>> frage = CoverResolver::instance().coverFor(std::move(eintrag));
    const std::optional<QString> cover = co_await std::move(frage);
    if (!self || !cover || cover->isEmpty())
        co_return;
    QCoro::Task<BildErgebnis> lesen = coverLaden(*cover, kCoverDecode);
    BildErgebnis ergebnis = co_await std::move(lesen);
    if (!self || !ergebnis.ok())
        co_return;
    // The cache owns the image from here on and may drop it to make room, so paint asks for it
    // anew each time and keeps no pointer.
    m_covers.insert(schluessel, new QImage(std::move(ergebnis.bild)));
    emit geladen(row);
}

QSize VideoZeilenDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kHoehe};
}

void VideoZeilenDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const std::optional<L> texte = L::tryOf(option.widget);
    // The entry is read from the model's list by row, so a row beyond its end has to be caught
    // first.
    if (!texte || index.row() >= m_modell->eintraege().size())
        return;
    const MediaEntry &e = m_modell->eintraege().at(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF zeile = QRectF(option.rect).adjusted(4, 4, -4, -4);
    if (option.state & QStyle::State_MouseOver || zeileFokussiert(option))
        painter->fillRect(zeile, QColor(255, 255, 255, 18));
    const QRectF cover(zeile.left() + 10, zeile.center().y() - kEintragCoverHoehe / 2.0, kEintragCoverBreite,
                       kEintragCoverHoehe);
    QPainterPath rund;
    rund.addRoundedRect(cover, kEintragEcke, kEintragEcke);
    painter->fillPath(rund, QColor(0, 0, 0, 110));
    // File, else address, else name: the key under which the cover is cached and its request
    // remembered.
    const QString schluessel = e.file.value_or(e.url.value_or(e.name));
    if (const QImage *bild = m_covers.object(schluessel)) {
        // An extra save, so that the rounded clip ends with the cover and doesn't cut off the text
        // and symbols after it.
        painter->save();
        painter->setClipPath(rund);
        // Fills the frame and lets the clip cut the excess: a 200 x 200 image becomes 84 x 84 in
        // the 60 x 84 frame and loses 12 on the left and on the right.
        const QSizeF gross = QSizeF(bild->size()).scaled(cover.size(), Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(cover.center() - QPointF(gross.width(), gross.height()) / 2, gross), *bild);
        painter->restore();
    } else {
        paintMaterialSymbol(*painter, QRectF(cover.center() - QPointF(15, 15), QSizeF(30, 30)), MaterialSymbol::movie,
                            eintragFarbe());
        if (!m_gefragt.contains(schluessel)) {
            // Noted before the start, as painting repeats with each hover or focus change and
            // would ask again while the first request waits.
            m_gefragt.insert(schluessel);
            // Painting is const, but the load later fills the cache and emits a signal, hence the
            // cast.
            startDetached(const_cast<VideoZeilenDelegate *>(this)->coverHolen(schluessel, index.row(), e));
        }
    }
    const QRectF spiel(zeile.right() - 44, zeile.center().y() - 14, 28, 28);
    paintMaterialSymbol(*painter, spiel, MaterialSymbol::playArrow, AppAccent::textColor());

    const qreal links = cover.right() + 14;
    const QRectF textFeld(links, zeile.top() + 10, spiel.left() - 12 - links, zeile.height() - 20);
    QFont titel = textFont(TextStyle::heading, option.font);
    painter->setFont(titel);
    painter->setPen(AppAccent::textColor());
    const QFontMetricsF mass(titel);
    const QString sauber = CoverResolver::cleanTitle(e.name);
    // The title has room for two lines; the details line is placed below that room, so it sits at
    // the same height under a short title.
    const QRectF titelFeld(textFeld.left(), textFeld.top(), textFeld.width(), mass.lineSpacing() * 2);
    QString gezeigt = sauber;
    // The measured height may exceed the field, which shows that the wrapped title needs a third
    // line; the 1 allows for rounding. It is then elided to two line widths less four average
    // characters, since word wrap leaves a gap at the end of the first line: 300 wide with
    // characters of 8 gives 568.
    if (mass.boundingRect(titelFeld, Qt::TextWordWrap, sauber).height() > titelFeld.height() + 1)
        gezeigt = mass.elidedText(sauber, Qt::ElideRight, titelFeld.width() * 2 - mass.averageCharWidth() * 4);
    painter->drawText(titelFeld, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, gezeigt);
    painter->setFont(textFont(TextStyle::caption, option.font));
    painter->setPen(eintragFarbe());
    painter->drawText(QRectF(textFeld.left(), titelFeld.bottom() + 4, textFeld.width(), 20),
                      Qt::AlignLeft | Qt::AlignTop, videoAngaben(*texte, e));
    if (zeileFokussiert(option))
        paintFocusRing(*painter, zeile, 12);
    painter->restore();
}

BildKachelDelegate::BildKachelDelegate(MediaEintragModell *modell, QObject *parent)
    : QStyledItemDelegate(parent), m_modell(modell), m_bilder(kVorrat)
{}

QSize BildKachelDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {kKachel, kKachel};
}

// A tile is in one of four states: picture cached, load failed, load running (just the dark
// ground), or not asked for, which starts the load. A failed key is checked before a new load, so
// repaints don't try a broken photo again and again.
void BildKachelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() >= m_modell->eintraege().size())
        return;
    const MediaEntry &e = m_modell->eintraege().at(index.row());
    const QString schluessel = e.file.value_or(e.url.value_or(QString()));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF kachel = QRectF(option.rect).adjusted(4, 4, -4, -4);
    QPainterPath rund;
    rund.addRoundedRect(kachel, kEintragEcke, kEintragEcke);
    painter->fillPath(rund, QColor(0, 0, 0, 110));
    if (const QImage *bild = m_bilder.object(schluessel)) {
        painter->setClipPath(rund);
        const QSizeF gross = QSizeF(bild->size()).scaled(kachel.size(), Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(kachel.center() - QPointF(gross.width(), gross.height()) / 2, gross), *bild);
        // The clip has to go before the focus ring is drawn, or the tile's rounded shape would cut
        // it.
        painter->setClipping(false);
    } else if (m_fehler.contains(schluessel)) {
        paintMaterialSymbol(*painter, QRectF(kachel.center() - QPointF(16, 16), QSizeF(32, 32)), kBildKaputt,
                            eintragFarbe());
    } else if (!m_laufend.contains(schluessel)) {
        m_laufend.insert(schluessel);
        startDetached(const_cast<BildKachelDelegate *>(this)->laden(schluessel, index.row(), e));
    }
    if (zeileFokussiert(option))
        paintFocusRing(*painter, kachel, 12);
    painter->restore();
}

// Runs detached with its own copies of key and entry; the delegate may be gone when the image
// arrives, and the result is then dropped.
QCoro::Task<> BildKachelDelegate::laden(QString schluessel, int row, MediaEntry eintrag)
{
    QPointer<BildKachelDelegate> self(this);
    // An entry without a file passes an empty path, which makes libImageLaden use the address and
    // its headers.
    LibImage bild{eintrag.name, eintrag.file.value_or(QString()), eintrag.url.value_or(QString()), eintrag.headers};
    QCoro::Task<BildErgebnis> lesen = libImageLaden(std::move(bild), kDecodeBreite);
    BildErgebnis ergebnis = co_await std::move(lesen);
    if (!self)
        co_return;
    // Cleared on success and failure alike; a picture the cache drops later can then be loaded
    // again by the next paint.
    m_laufend.remove(schluessel);
    if (ergebnis.ok())
        m_bilder.insert(schluessel, new QImage(std::move(ergebnis.bild)));
    else
        m_fehler.insert(schluessel);
    // Sent after a failure too, so that the tile can be repainted with the warning symbol.
    emit geladen(row);
}

} // namespace tolvek
