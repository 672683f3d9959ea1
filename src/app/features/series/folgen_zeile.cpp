/*
 * Paints one episode row as a single button. The constructor fixes the episode, the object name
 * and the title; setStand() brings in what changes later and asks for a repaint. paintEvent()
 * works out the positions from the widget's current size and reads the profile's accent again on
 * each paint. It goes from back to front: tint of the current episode, hover shade, number badge,
 * symbol, then the texts in the space left between badge and symbol.
 */
#include "features/series/folgen_zeile.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"
#include "features/shared/material_symbol.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvek {

namespace {

constexpr int kZeilenRand = 12;
constexpr int kZeichenGroesse = 24;
const QColor kGruen(0x4C, 0xAF, 0x50);

/// Three bars of different heights: the episode that plays.
void equalizer(QPainter &p, const QRectF &box, const QColor &farbe)
{
    // The box is split into five columns: bars in columns 0, 2 and 4, gaps in 1 and 3. A box of 18
    // by 16 gives bars 3.6 wide, the tallest 14.4 high.
    const qreal breite = box.width() / 5;
    const qreal hoehen[] = {0.55, 0.9, 0.4};
    for (int i = 0; i < 3; ++i) {
        // Since y grows downwards, each bar starts at the bottom minus its height, which puts all
        // three on one base line.
        const qreal h = box.height() * hoehen[i];
        p.fillRect(QRectF(box.left() + breite * (2 * i), box.bottom() - h, breite, h), farbe);
    }
}

} // namespace

FolgenZeile::FolgenZeile(const Episode &folge, QWidget *parent) : QAbstractButton(parent), m_folge(folge)
{
    setObjectName(QStringLiteral("folge-%1").arg(folge.id()));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // The title lives in the button's own text, where accessibility tools can find it;
    // paintEvent() reads it back with text().
    setText(folge.title());
}

void FolgenZeile::setStand(const QString &untertitel, Zeichen zeichen, bool aktuell)
{
    // Unchanged values cause no repaint, so the page may call this for a whole season whenever
    // something moves.
    if (untertitel == m_untertitel && zeichen == m_zeichen && aktuell == m_aktuell)
        return;
    m_untertitel = untertitel;
    m_zeichen = zeichen;
    m_aktuell = aktuell;
    update();
}

QSize FolgenZeile::sizeHint() const
{
    // The vertical size policy is Fixed, so this height is binding, while the width is just a
    // starting wish.
    return {320, kHoehe};
}

QSize FolgenZeile::minimumSizeHint() const
{
    return {160, kHoehe};
}

void FolgenZeile::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void FolgenZeile::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void FolgenZeile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    if (m_aktuell) {
        QPainterPath flaeche;
        flaeche.addRoundedRect(QRectF(rect()), FocusRing::kDefaultRadius, FocusRing::kDefaultRadius);
        p.fillPath(flaeche, akzent.faintPrimary());
    }
    paintHover(p, this, FocusRing::kDefaultRadius);

    // Centred by height: in a row of 60 the badge reaches from 14 to 46.
    const QRectF badge(kZeilenRand, (height() - 2 * kBadgeRadius) / 2.0, 2 * kBadgeRadius, 2 * kBadgeRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(akzent.primary());
    p.drawEllipse(badge);
    // The badge was drawn without a pen, but text is drawn with the pen, so one has to be set
    // again.
    p.setPen(akzent.onPrimary());
    p.setFont(textFont(TextStyle::caption, font()));
    p.drawText(badge, Qt::AlignCenter, QString::number(m_folge.episodeNumber()));

    const QRectF zeichen(width() - kZeilenRand - kZeichenGroesse, (height() - kZeichenGroesse) / 2.0, kZeichenGroesse,
                         kZeichenGroesse);
    switch (m_zeichen) {
    case Zeichen::spielt:
        equalizer(p, zeichen.adjusted(3, 4, -3, -4), akzent.primary());
        break;
    case Zeichen::gesehen:
        p.setPen(QPen(kGruen, 2));
        // The badge's accent brush is still set at this point and would fill the circle.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(zeichen.adjusted(2, 2, -2, -2));
        paintMaterialSymbol(p, zeichen.adjusted(5, 5, -5, -5), MaterialSymbol::check, kGruen);
        break;
    case Zeichen::abspielen:
        paintMaterialSymbol(p, zeichen, MaterialSymbol::playArrow, AppAccent::textColor());
        break;
    }

    // In a row 320 wide the badge ends at 44 and the symbol starts at 284, so the texts begin at
    // 56 and get 216 pixels. At the minimum width of 160 there are 56 left.
    const qreal links = badge.right() + kZeilenRand;
    const qreal breite = zeichen.left() - kZeilenRand - links;
    QFont titelSchrift = textFont(TextStyle::body, font());
    titelSchrift.setWeight(QFont::DemiBold);
    const QFont untenSchrift = textFont(TextStyle::caption, font());
    const qreal titelHoehe = QFontMetricsF(titelSchrift).height();
    // Without a facts line this is 0, and the title alone moves to the middle of the row.
    const qreal untenHoehe = m_untertitel.isEmpty() ? 0 : QFontMetricsF(untenSchrift).height() + 2;
    const qreal oben = (height() - titelHoehe - untenHoehe) / 2;
    p.setFont(titelSchrift);
    p.setPen(AppAccent::textColor());
    p.drawText(QRectF(links, oben, breite, titelHoehe), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titelSchrift).elidedText(text(), Qt::ElideRight, breite));
    if (!m_untertitel.isEmpty()) {
        p.setFont(untenSchrift);
        QColor grau = AppAccent::textColor();
        grau.setAlphaF(0.7);
        p.setPen(grau);
        p.drawText(QRectF(links, oben + titelHoehe + 2, breite, untenHoehe), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(untenSchrift).elidedText(m_untertitel, Qt::ElideRight, breite));
    }
}

} // namespace tolvek
