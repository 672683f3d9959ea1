/*
 * Paints a settings row by hand and works out its height from the text below the title.
 * `textBreite` gives the width left between the marks, `zeilenText` cuts the line to that width,
 * and both `heightForWidth` and `paintEvent` build on the two, so the space reserved and the text
 * drawn agree. Setters store a value and ask for a repaint, and for a new layout where the height
 * may change. A press changes nothing in the row itself: whoever listens to `clicked` calls
 * `setAn`.
 */
#include "features/settings/settings_row.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"
#include "features/shared/visual_rect.h"
#include "features/shared/zeilen_kuerzen.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvek {

namespace {

constexpr int kRand = 16;
constexpr int kSymbol = 24;
constexpr int kLuecke = 16;
constexpr qreal kSchalterBreite = 40;
constexpr qreal kSchalterHoehe = 22;
constexpr int kZeilenHoechstens = 2;

// Multiplies the alpha the colour already has, so that fades stack: a disabled row at 0.38 with a
// line at 0.65 ends at about 0.25.
QColor mitDeckkraft(QColor farbe, qreal deckkraft)
{
    farbe.setAlphaF(float(farbe.alphaF() * deckkraft));
    return farbe;
}

} // namespace

SettingsRow::SettingsRow(Art art, const QString &name, QWidget *parent, std::optional<MaterialSymbol> symbol)
    : QAbstractButton(parent), m_art(art), m_symbol(symbol)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Has Qt repaint the row when the pointer enters or leaves, which the hover shade in
    // `paintEvent` relies on.
    setAttribute(Qt::WA_Hover);
}

void SettingsRow::setAn(bool an)
{
    if (an == m_an)
        return;
    m_an = an;
    update();
}

void SettingsRow::setZeile(const QString &zeile)
{
    if (zeile == m_zeile)
        return;
    m_zeile = zeile;
    // The line may take another number of lines.
    updateGeometry();
    update();
}

void SettingsRow::setFarben(std::optional<QColor> symbol, std::optional<QColor> titel)
{
    m_symbolFarbe = symbol;
    m_titelFarbe = titel;
    update();
}

// The row becomes the parent and thereby the owner of `anfang`, which must not be null.
void SettingsRow::setAnfang(QWidget *anfang)
{
    m_anfang = anfang;
    anfang->setParent(this);
    // Clicks on the child fall through to the row, which would otherwise miss them.
    anfang->setAttribute(Qt::WA_TransparentForMouseEvents);
    anfangPlatzieren();
    // `setParent` hides a widget, so it has to be shown again.
    anfang->show();
    updateGeometry();
    update();
}

void SettingsRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    anfangPlatzieren();
}

void SettingsRow::anfangPlatzieren()
{
    if (!m_anfang)
        return;
    const QSize groesse = m_anfang->sizeHint();
    const QRect feld =
        visualRect(layoutDirection(), QRectF(rect()), QRectF(kRand, height() / 2.0 - kSymbol / 2.0, kSymbol, kSymbol))
            .toRect();
    // `QRect::bottom()` is the last row inside, hence the `+ 1`. In a row 56 high the square
    // covers 16 to 40; a child 32 high starts at 8 and reaches beyond it at the top.
    m_anfang->setGeometry(feld.left(), feld.bottom() + 1 - groesse.height(), groesse.width(), groesse.height());
}

QSize SettingsRow::sizeHint() const
{
    return {320, heightForWidth(width() > 0 ? width() : 320)};
}

int SettingsRow::heightForWidth(int width) const
{
    if (m_zeile.isEmpty())
        return kHoehe;
    const QFont zeilenSchrift = textFont(TextStyle::body, font());
    // The row with a line below its title is made for one line; each further one adds what it takes.
    const qreal weitere =
        zeilenHoehe(zeilenText(textBreite(width)), zeilenSchrift) - QFontMetricsF(zeilenSchrift).height();
    // Rounded up so that no part of a pixel is cut off the last line: an extra 18.4 makes the row
    // 68 + 19 = 87 high.
    return kHoeheMitZeile + int(std::ceil(weitere));
}

// Must reserve the same space that `paintEvent` uses for its marks. At a width of 320 a `weiter`
// row with a symbol has its text from 56 to 268, so 212 remain; a `schalter` row without one has
// 16 to 248, so 232. A row too narrow for its marks gets 0, not a negative width.
qreal SettingsRow::textBreite(int width) const
{
    qreal links = kRand;
    if (m_art == Art::radio || m_symbol || m_anfang)
        links += kSymbol + kLuecke;
    qreal rechts = width - kRand;
    if (m_art == Art::schalter)
        rechts -= kSchalterBreite + kLuecke;
    else if (m_art == Art::weiter)
        rechts -= 20 + kLuecke;
    return std::max<qreal>(0, rechts - links);
}

QString SettingsRow::zeilenText(qreal breite) const
{
    return hoechstensZeilen(m_zeile, textFont(TextStyle::body, font()), int(breite), kZeilenHoechstens);
}

QSize SettingsRow::minimumSizeHint() const
{
    return {160, sizeHint().height()};
}

void SettingsRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHover(painter, this, FocusRing::kDefaultRadius);
    const qreal deckkraft = isEnabled() ? 1.0 : 0.38;
    const QColor text = mitDeckkraft(AppAccent::textColor(), deckkraft);
    const QColor akzent =
        mitDeckkraft(AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), deckkraft);
    const QRectF r = rect();
    // Laid out from the leading edge and mirrored as a whole under a right-to-left layout.
    const auto visual = [&](const QRectF &logical) { return visualRect(layoutDirection(), r, logical); };
    qreal links = kRand;
    const qreal rechts = r.width() - kRand;
    const qreal mitte = r.height() / 2;

    const QRectF anfang = visual(QRectF(links, mitte - kSymbol / 2.0, kSymbol, kSymbol));
    if (m_art == Art::radio) {
        // The ring is 20 wide inside the 24 of the symbol square; the dot, inset by 5 more, is 10.
        const QRectF kreis = anfang.adjusted(2, 2, -2, -2);
        painter.setPen(QPen(m_an ? akzent : mitDeckkraft(text, 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(kreis);
        if (m_an) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(akzent);
            painter.drawEllipse(kreis.adjusted(5, 5, -5, -5));
        }
        links += kSymbol + kLuecke;
    } else if (m_symbol) {
        paintMaterialSymbol(painter, anfang, *m_symbol,
                            mitDeckkraft(m_symbolFarbe ? mitDeckkraft(*m_symbolFarbe, deckkraft) : text, 0.85));
        links += kSymbol + kLuecke;
    } else if (m_anfang) {
        // Only the space is kept here, as the child widget paints itself.
        links += kSymbol + kLuecke;
    }

    if (m_art == Art::schalter) {
        const QRectF bahn(rechts - kSchalterBreite, mitte - kSchalterHoehe / 2, kSchalterBreite, kSchalterHoehe);
        const QRectF bahnAmSchirm = visual(bahn);
        painter.setPen(m_an ? Qt::NoPen : QPen(mitDeckkraft(text, 0.6), 1.5));
        painter.setBrush(m_an ? akzent : QColor(Qt::transparent));
        painter.drawRoundedRect(bahnAmSchirm, kSchalterHoehe / 2, kSchalterHoehe / 2);
        // The knob is larger while on. In a row 320 wide the track runs from 264 to 304: on, the
        // knob is 16 wide and starts at 285, 3 from the end; off, it is 12 wide and starts at 269,
        // 5 from the start.
        const qreal d = m_an ? kSchalterHoehe - 6 : kSchalterHoehe - 10;
        const qreal x = m_an ? bahn.right() - 3 - d : bahn.left() + 5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_an ? mitDeckkraft(QColor(Qt::white), deckkraft) : mitDeckkraft(text, 0.6));
        painter.drawEllipse(visual(QRectF(x, mitte - d / 2, d, d)));
    } else if (m_art == Art::weiter) {
        // `visual` moves the rectangle but does not flip what is drawn in it, so the arrow is
        // chosen by direction.
        const MaterialSymbol pfeil =
            layoutDirection() == Qt::RightToLeft ? MaterialSymbol::arrowBack : MaterialSymbol::arrowForward;
        paintMaterialSymbol(painter, visual(QRectF(rechts - 20, mitte - 10, 20, 20)), pfeil, mitDeckkraft(text, 0.6));
    }

    const QRectF textFeld(links, 0, textBreite(width()), r.height());
    QFont titelSchrift = textFont(TextStyle::heading, font());
    painter.setFont(titelSchrift);
    painter.setPen(m_titelFarbe ? mitDeckkraft(*m_titelFarbe, deckkraft) : text);
    const QFontMetricsF titelMass(titelSchrift);
    if (m_zeile.isEmpty()) {
        painter.drawText(visual(textFeld), Qt::AlignLeft | Qt::AlignVCenter,
                         titelMass.elidedText(this->text(), Qt::ElideRight, textFeld.width()));
        return;
    }
    const QFont zeilenSchrift = textFont(TextStyle::body, font());
    const QString zeilen = zeilenText(textFeld.width());
    // As high as the lines are laid out, so that the last one keeps its descenders.
    const qreal zeilenBlock = zeilenHoehe(zeilen, zeilenSchrift);
    // Title and line are centred as one block with a gap of 2. With a title 24 high and a line of
    // 18 the block is 44; in a row of 68 it starts at 12 and the line at 38.
    const qreal hoehe = titelMass.height() + 2 + zeilenBlock;
    const qreal oben = mitte - hoehe / 2;
    painter.drawText(visual(QRectF(links, oben, textFeld.width(), titelMass.height())),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titelMass.elidedText(this->text(), Qt::ElideRight, textFeld.width()));
    painter.setFont(zeilenSchrift);
    painter.setPen(mitDeckkraft(text, 0.65));
    painter.drawText(visual(QRectF(links, oben + titelMass.height() + 2, textFeld.width(), zeilenBlock)),
                     Qt::AlignLeft | Qt::AlignTop, zeilen);
}

QWidget *settingsDivider(QWidget *parent)
{
    auto *linie = new QWidget(parent);
    linie->setFixedHeight(1);
    linie->setAttribute(Qt::WA_StyledBackground);
    linie->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 28);"));
    return linie;
}

} // namespace tolvek
