/*
 * Holds the matches in a flat model, paints them through a delegate and turns keys and clicks into
 * a row number. The delegate measures a match in masse(), which sizeHint() uses for the row's
 * height and paint() for the placing of its lines, so a spacing changed in one has to change in
 * the other. Both read the same narrow flag, which picks a card or a wide row. Score, status and
 * channels take room only where the match has them. The delegate casts the index's model straight
 * to SportPartienModel, so a proxy model must not stand between them.
 */
#include "features/live/sport_partien_liste.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/visual_rect.h"
#include "features/shared/zeilen_kuerzen.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace tolvek {

namespace {

// Width of the leading column of a wide row, which holds the start time or the live badge; title
// and texts begin 16 + 92 + 12 = 120 pixels from the row's leading edge.
constexpr int kFuehrung = 92;
constexpr int kAbstand = 12;
constexpr int kRandH = 16;
constexpr int kRandV = 10;
// Room at the end of a wide row for its 24 pixel mark and a gap of 12, kept only for a match with
// channels, the same condition under which paint() draws the mark.
constexpr int kHinten = 36;
// Applied in full at the sides of a card but halved above and below, so that two stacked cards
// stand 8 pixels apart.
constexpr int kKarteAussen = 8;
constexpr int kKarteInnen = 12;
// The ring of a wide row keeps off the row's edges, which at the top and the right are the edges of the picture on a
// television.
constexpr qreal kRingAbstand = 4;
const QString kSenderTrenner = QStringLiteral("  ·  ");

QColor grau()
{
    QColor c = AppAccent::textColor();
    c.setAlpha(165);
    return c;
}

AppAccent listenAkzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

QFont titelSchrift(const QFont &basis)
{
    QFont f = textFont(TextStyle::body, basis);
    f.setBold(true);
    return f;
}

QFont standSchrift(const QFont &basis)
{
    QFont f = textFont(TextStyle::heading, basis);
    f.setWeight(QFont::Black);
    return f;
}

// For example "2:1". Empty without a score, which masse() and paint() test to leave out the
// score's room altogether.
QString standText(const SportZeile &z)
{
    return z.partie.stand ? QStringLiteral("%1:%2").arg(z.partie.stand->heimTore).arg(z.partie.stand->gastTore)
                          : QString();
}

// Empty unless there is a score that reports itself as running, so a status never appears without
// a score beside it.
QString statusText(const SportZeile &z)
{
    return z.partie.stand && z.partie.stand->laeuft() ? z.partie.stand->stand : QString();
}

// Lines of wrapped text in `breite`, at most `hoechstens`.
int zeilenZahl(const QString &text, const QFont &f, int breite, int hoechstens)
{
    // The wrapped text carries its breaks as line feeds, so one break means two lines. The clamp
    // holds the result between 1 and `hoechstens`, so an empty title still gets the height of a
    // line.
    return std::clamp(int(hoechstensZeilen(text, f, breite, hoechstens).count(u'\n')) + 1, 1, hoechstens);
}

} // namespace

void SportPartienModel::setZeilen(QList<SportZeile> zeilen)
{
    // A reset makes the view drop its current index and measure every row again; a caller that
    // wants the focus back on the same match has to restore it afterwards.
    beginResetModel();
    m_zeilen = std::move(zeilen);
    endResetModel();
}

const SportZeile *SportPartienModel::zeile(int row) const
{
    // Null for a row outside the list. The pointer leads into m_zeilen and must not be kept beyond
    // the next setZeilen().
    return row >= 0 && row < m_zeilen.size() ? &m_zeilen[row] : nullptr;
}

int SportPartienModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_zeilen.size());
}

QVariant SportPartienModel::data(const QModelIndex &index, int role) const
{
    const SportZeile *z = zeile(index.row());
    if (!z)
        return {};
    // The start time keeps two matches with the same title apart; matches that share both title
    // and start share the key as well.
    if (role == kRowKeyRole)
        return z->partie.titel + u'|' + QString::number(z->partie.start.toMSecsSinceEpoch());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return z->partie.titel;
    return {};
}

// The result of measuring one match at one width. `senderZeilen` is 0 when there is no channel
// line, and `hoehe` leaves out the divider pixel, which sizeHint() adds.
struct SportPartieDelegate::Masse
{
    int titelZeilen = 1;
    int senderZeilen = 0;
    int hoehe = 0;
    int titelBreite = 0;
    int textBreite = 0;
};

// The view is the delegate's parent as well as the source of its font and of the width it measures
// for.
SportPartieDelegate::SportPartieDelegate(QListView *view, QString liveText)
    : QStyledItemDelegate(view), m_view(view), m_live(std::move(liveText))
{}

SportPartieDelegate::Masse SportPartieDelegate::masse(const SportZeile &z, int breite) const
{
    // The fonts derive from the view's font and not from the style option, here and in paint(), so
    // that text is measured with the fonts it is drawn in.
    const QFont basis = m_view->font();
    const QFont titel = titelSchrift(basis);
    const QFont klein = textFont(TextStyle::caption, basis);
    const int lhTitel = QFontMetrics(titel).lineSpacing();
    const int lhKlein = QFontMetrics(klein).lineSpacing();
    const QString stand = standText(z);
    int standBreite = 0;
    if (!stand.isEmpty()) {
        // The 8 pixels stay free behind the score; the 6 part the score from the status, as in
        // malStand().
        standBreite = QFontMetrics(standSchrift(basis)).horizontalAdvance(stand) + 8;
        if (const QString status = statusText(z); !status.isEmpty())
            standBreite += QFontMetrics(klein).horizontalAdvance(status) + 6;
    }
    Masse m;
    if (m_schmal) {
        // A card 360 pixels wide leaves 360 - 2 * (8 + 12) = 320 for text. The minimum of 40 keeps
        // the wrapping width positive while the view is still tiny.
        m.textBreite = std::max(40, breite - 2 * (kKarteAussen + kKarteInnen));
        m.titelBreite = m.textBreite;
        m.titelZeilen = zeilenZahl(z.partie.titel, titel, m.titelBreite, 2);
        // The channels wrap beside their symbol: 16 pixels for it and 6 of gap make the 22 that
        // paint() indents them by.
        m.senderZeilen =
            z.sender.isEmpty() ? 0 : zeilenZahl(z.sender.join(kSenderTrenner), klein, m.textBreite - 22, 2);
        // With line heights of 20 for the title and 16 for the small text, a two-line title and
        // one channel line, this makes 32 + 16 + 4 + 40 + 2 + 16 + 4 + 16 = 130. The terms follow
        // the steps of `y` in paint().
        m.hoehe = 2 * (kKarteAussen / 2 + kKarteInnen) + lhKlein + 4 + m.titelZeilen * lhTitel + 2 + lhKlein +
                  (m.senderZeilen ? 4 + m.senderZeilen * lhKlein : 0);
        return m;
    }
    // A row of 800 pixels with channels leaves 800 - 32 - 92 - 12 - 36 = 628. The score's width
    // then comes off the title alone, as league and channels stand on lines of their own.
    m.textBreite = std::max(40, breite - 2 * kRandH - kFuehrung - kAbstand - (z.sender.isEmpty() ? 0 : kHinten));
    m.titelBreite = std::max(40, m.textBreite - standBreite);
    m.titelZeilen = zeilenZahl(z.partie.titel, titel, m.titelBreite, 2);
    m.senderZeilen = z.sender.isEmpty() ? 0 : 1;
    // With the same line heights, a one-line title and channels need 20 + 20 + 2 + 16 + 2 + 16 =
    // 76 pixels, 77 with the divider.
    m.hoehe = 2 * kRandV + m.titelZeilen * lhTitel + 2 + lhKlein + (m.senderZeilen ? 2 + lhKlein : 0);
    return m;
}

QSize SportPartieDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = static_cast<const SportPartienModel *>(index.model());
    const SportZeile *z = model->zeile(index.row());
    // The height depends on the width, because the title wraps. The viewport's width is taken here
    // and the item's own in paint(), so the two agree as long as rows span the viewport.
    const int breite = m_view->viewport()->width();
    if (!z)
        return {breite, 0};
    // One pixel more for the divider between rows.
    return {breite, masse(*z, breite).hoehe + (m_schmal ? 0 : 1)};
}

void SportPartieDelegate::paintLiveBadge(QPainter &p, const QRectF &platz) const
{
    QFont f = textFont(TextStyle::caption, m_view->font());
    f.setBold(true);
    const QFontMetrics fm(f);
    // The badge grows with its text: 7 pixels of padding at each side, 2 above and below.
    const QSizeF groesse(fm.horizontalAdvance(m_live) + 14, fm.height() + 4);
    // At the leading top corner of its place.
    const QRectF r(p.layoutDirection() == Qt::RightToLeft ? platz.right() - groesse.width() : platz.left(), platz.top(),
                   groesse.width(), groesse.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD3, 0x2F, 0x2F));
    p.drawRoundedRect(r, 4, 4);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, m_live);
}

void SportPartieDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const SportPartienModel *>(index.model());
    const SportZeile *z = model->zeile(index.row());
    if (!z)
        return;
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont basis = m_view->font();
    const QFont titel = titelSchrift(basis);
    const QFont klein = textFont(TextStyle::caption, basis);
    const QFont stand = standSchrift(basis);
    const int lhTitel = QFontMetrics(titel).lineSpacing();
    const int lhKlein = QFontMetrics(klein).lineSpacing();
    // Measured anew at each painting and not cached, so a change of font, width or narrow flag
    // cannot leave old numbers behind.
    const Masse m = masse(*z, option.rect.width());
    const AppAccent a = listenAkzent();
    QRectF flaeche = QRectF(option.rect);
    // Laid out from the leading edge and mirrored as a whole under a right-to-left layout.
    const auto v = [&](const QRectF &logisch) { return visualRect(option.direction, QRectF(option.rect), logisch); };
    if (m_schmal) {
        flaeche = flaeche.adjusted(kKarteAussen, kKarteAussen / 2.0, -kKarteAussen, -kKarteAussen / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(a.surfaceHigh());
        p.drawRoundedRect(flaeche, 12, 12);
    } else {
        QColor linie = AppAccent::textColor();
        linie.setAlpha(30);
        p.fillRect(QRectF(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), linie);
        // Takes off the divider's pixel, so that hover shade, focus ring and the centred mark keep
        // clear of the line.
        flaeche.setHeight(flaeche.height() - 1);
    }
    if (option.state & QStyle::State_MouseOver)
        p.fillRect(flaeche, QColor(255, 255, 255, 14));

    // Score and status: after the title on a wide row, at the right edge of a card's first line.
    const auto malStand = [&](qreal rechts, qreal y, int hoehe) {
        const QString s = standText(*z);
        if (s.isEmpty())
            return;
        const QString status = statusText(*z);
        if (!status.isEmpty()) {
            const int b = QFontMetrics(klein).horizontalAdvance(status);
            p.setFont(klein);
            p.setPen(grau());
            p.drawText(v(QRectF(rechts - b, y, b, hoehe)), Qt::AlignVCenter | Qt::AlignRight, status);
            // Works from the right edge inwards: with the edge at 300 and a status 30 wide, the
            // status covers 270 to 300 and the score ends at 264.
            rechts -= b + 6;
        }
        const int b = QFontMetrics(stand).horizontalAdvance(s);
        p.setFont(stand);
        p.setPen(AppAccent::textColor());
        p.drawText(v(QRectF(rechts - b, y, b, hoehe)), Qt::AlignVCenter | Qt::AlignRight, s);
    };
    // The title (at most two lines) and below it league and time span on one line; answers the title as drawn.
    const auto malTitelUndZweite = [&](qreal x, qreal y) {
        const QString titelText = hoechstensZeilen(z->partie.titel, titel, m.titelBreite, 2);
        p.setFont(titel);
        p.setPen(AppAccent::textColor());
        // As high as the lines are laid out, a little more than their room, so that the last keeps its descenders.
        p.drawText(v(QRectF(x, y, m.titelBreite, zeilenHoehe(titelText, titel))), Qt::AlignLeft | Qt::AlignTop,
                   titelText);
        p.setFont(klein);
        p.setPen(grau());
        // The offset uses the measured line count, so this line sits below the title whether that
        // took one line or two. It has the full text width, as the score never stands beside it.
        p.drawText(v(QRectF(x, y + m.titelZeilen * lhTitel + 2, m.textBreite, lhKlein)), Qt::AlignLeft | Qt::AlignTop,
                   QFontMetrics(klein).elidedText(z->zweite, Qt::ElideRight, m.textBreite));
        return titelText;
    };
    // A running match shows the badge in place of its start time. Callers pass the unmirrored
    // place; v() mirrors it here, so it must not be mirrored before.
    const auto malWann = [&](const QRectF &r) {
        if (z->laeuft) {
            paintLiveBadge(p, v(r));
            return;
        }
        p.setFont(klein);
        p.setPen(grau());
        p.drawText(v(r), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, z->wann);
    };

    if (m_schmal) {
        const qreal x = flaeche.left() + kKarteInnen;
        qreal y = flaeche.top() + kKarteInnen;
        malWann(QRectF(x, y, m.textBreite, lhKlein + 4));
        // malStand() expects the right edge, here the end of the card's text room, and shares the
        // first line with the time or the badge.
        malStand(x + m.textBreite, y, lhKlein + 4);
        y += lhKlein + 4;
        malTitelUndZweite(x, y);
        y += m.titelZeilen * lhTitel + 2 + lhKlein + 4;
        if (m.senderZeilen) {
            paintMaterialSymbol(p, v(QRectF(x, y, 16, 16)), MaterialSymbol::liveTv, a.primary());
            p.setPen(a.primary());
            // Wrapped with the width and limit masse() counted with, so the text fits the lines
            // reserved for it.
            const QString sender = hoechstensZeilen(z->sender.join(kSenderTrenner), klein, m.textBreite - 22, 2);
            p.drawText(v(QRectF(x + 22, y, m.textBreite - 22, zeilenHoehe(sender, klein))),
                       Qt::AlignLeft | Qt::AlignTop, sender);
        }
    } else {
        const qreal links = flaeche.left() + kRandH;
        const qreal x = links + kFuehrung + kAbstand;
        qreal y = flaeche.top() + kRandV;
        // The leading column is narrow, so the start time has room to wrap onto a second line.
        malWann(QRectF(links, y + 1, kFuehrung, 2 * lhKlein + 2));
        const QString titelText = malTitelUndZweite(x, y);
        // The score follows the title's last line.
        const qreal nachTitel =
            x +
            std::min<qreal>(m.titelBreite, QFontMetrics(titel).horizontalAdvance(titelText.section(u'\n', -1)) + 12);
        // The block's width is added because malStand() draws leftwards from a right edge. With a
        // title width of 500, a last line of 180 puts the score 192 pixels after `x`; a last line
        // of 495 would give 507 and is held at 500, where the room kept by masse() begins.
        if (!standText(*z).isEmpty()) {
            const int sb = QFontMetrics(stand).horizontalAdvance(standText(*z)) +
                           (statusText(*z).isEmpty() ? 0 : QFontMetrics(klein).horizontalAdvance(statusText(*z)) + 6);
            malStand(nachTitel + sb, y + (m.titelZeilen - 1) * lhTitel, lhTitel);
        }
        y += m.titelZeilen * lhTitel + 2 + lhKlein + 2;
        if (m.senderZeilen) {
            p.setFont(klein);
            p.setPen(a.primary());
            p.drawText(v(QRectF(x, y, m.textBreite, lhKlein)), Qt::AlignLeft | Qt::AlignTop,
                       QFontMetrics(klein).elidedText(z->sender.join(kSenderTrenner), Qt::ElideRight, m.textBreite));
            // Play for a running match, a recording dot for a coming one.
            const QRectF symbol = v(QRectF(flaeche.right() - kRandH - 24, flaeche.center().y() - 12, 24, 24));
            if (z->laeuft)
                paintMaterialSymbol(p, symbol, MaterialSymbol::playArrow, a.primary());
            else
                paintMaterialSymbol(p, symbol.adjusted(6, 6, -6, -6), MaterialSymbol::record, grau());
        }
    }
    // Drawn last, so that neither the card nor its texts cover the ring; on a card it follows the
    // card's outline with the same radius of 12.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(p,
                       m_schmal ? flaeche : flaeche.adjusted(kRingAbstand, kRingAbstand, -kRingAbstand, -kRingAbstand),
                       m_schmal ? 12 : 8);
    p.restore();
}

SportListe::SportListe(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("sport-partien"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again on a resize, which their heights need because titles wrap by width.
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setProperty(kFocusRingProperty, true);
    // OK on a row arrives as `activated` (the application's OK-key rule); a click counts once, also where the
    // style activates on a single click.
    connect(this, &QListView::activated, this, [this](const QModelIndex &index) { emit gewaehlt(index.row()); });
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // With this hint set the view itself sends `activated` for a click and the handler above
        // passes the row on; a second signal from here would report the match twice.
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
            emit gewaehlt(index.row());
    });
}

void SportListe::keyPressEvent(QKeyEvent *event)
{
    // The test for an empty function comes first, since calling one throws. A key that `tasten`
    // handled stops here and moves no current row.
    if (tasten && tasten(event))
        return;
    QListView::keyPressEvent(event);
}

} // namespace tolvek
