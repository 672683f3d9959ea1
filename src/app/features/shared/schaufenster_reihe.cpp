/*
 * Builds a titled row of posters that scrolls sideways, and paints each poster. The row's
 * constructor makes one `PlakatAbruf` for all its posters and wraps each poster in a focus ring
 * and a hull. A poster asks for its picture whenever it paints, shows a placeholder until it gets
 * one, and repaints when `geaendert` names its address. Keys a poster ignores climb to its hull,
 * which holds Left and Right at the row's ends. Placeholders and broken titles are kept in static
 * stores, shared with outside callers of the static paint methods.
 */
#include "features/shared/schaufenster_reihe.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/hover_shade.h"
#include "features/shared/mal_vorrat.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "features/shared/zeilen_kuerzen.h"

#include <QCache>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr qreal kSchaufensterRadius = 10;
constexpr int kSchaufensterLuecke = 6;
constexpr int kSchaufensterBalken = 4;

QFont schaufensterTitelSchrift(const QFont &basis)
{
    return textFont(TextStyle::caption, basis);
}

// A few sizes of tiles and rows at a time, up to 4K at twice the scale.
constexpr qsizetype kPlatzhalterBytes = 8 * 1024 * 1024;
// Several screenfuls of titles, each a few dozen characters.
constexpr qsizetype kTitelZeilen = 2000;

// Everything that decides where a title breaks; a field added here must go into `qHash` as well,
// or the new part will not spread the entries.
struct TitelSchluessel
{
    QString titel;
    QFont schrift;
    // Whole pixels: `maleTitel` cuts fractions off, so a box 142.8 wide is looked up as 142.
    int breite;

    bool operator==(const TitelSchluessel &) const = default;
};

size_t qHash(const TitelSchluessel &k, size_t seed = 0)
{
    return qHashMulti(seed, k.titel, k.schrift, k.breite);
}

// A title's two lines take a text layout each time they are broken: kept per title, font and width, so that a tile
// painted again (each scroll, focus move or new sort) draws them at once.
QString gebrocheneZeilen(const QString &titel, const QFont &schrift, int breite)
{
    // Each entry is inserted at the default cost of 1, so the limit counts titles, not bytes.
    // There is no lock: titles must be painted from one thread.
    static QCache<TitelSchluessel, QString> zeilen(kTitelZeilen);
    TitelSchluessel schluessel{titel, schrift, breite};
    if (const QString *fertig = zeilen.object(schluessel))
        return *fertig;
    // Kept as a separate copy because the cache owns the string handed to `insert` and may delete
    // it.
    const QString neu = hoechstensZeilen(titel, schrift, breite, 2);
    zeilen.insert(std::move(schluessel), new QString(neu));
    return neu;
}

// Room for two lines even when the title needs one, so a short title does not make the picture
// taller: at a line spacing of 16 it is 32.
int schaufensterTitelHoehe(const QFont &basis)
{
    return 2 * QFontMetrics(schaufensterTitelSchrift(basis)).lineSpacing();
}

/// Around each poster: never focused, skipped by traversal, it keeps the focus on the first poster against Left
/// and on the last against Right, so that the row's ends do not hand the focus to whatever lies beside the row.
class SchaufensterHuelle final : public QWidget
{
public:
    SchaufensterHuelle(bool erster, bool letzter, QWidget *parent)
        : QWidget(parent), m_erster(erster), m_letzter(letzter)
    {
        setFocusPolicy(Qt::NoFocus);
        setSkipTraversal(this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Accepting the key ends its climb through the parents, so the focus stays put. In a row
        // of one poster both flags are set and both keys stop here.
        if ((event->key() == Qt::Key_Left && m_erster) || (event->key() == Qt::Key_Right && m_letzter)) {
            event->accept();
            return;
        }
        event->ignore();
    }

private:
    bool m_erster;
    bool m_letzter;
};

} // namespace

SchaufensterReihe::SchaufensterReihe(const QString &titel, QList<SchaufensterEintrag> eintraege, QWidget *parent)
    : QWidget(parent), m_eintraege(std::move(eintraege))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_eintraege.isEmpty()) {
        // An empty row is not there at all: a hidden widget takes no room in a layout.
        setVisible(false);
        return;
    }
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 18, 0, 0);
    spalte->setSpacing(10);
    auto *ueberschrift = new TextLabel(titel, this);
    ueberschrift->setObjectName(QStringLiteral("schaufenster-titel"));
    QFont fett = textFont(TextStyle::heading, ueberschrift->font());
    fett.setBold(true);
    ueberschrift->setFont(fett);
    ueberschrift->setContentsMargins(kRand, 0, kRand, 0);
    spalte->addWidget(ueberschrift);

    auto *flaeche = new QScrollArea(this);
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setWidgetResizable(true);
    // This height is the scroll area's alone; the heading, the 18 px above it and the 10 px below
    // it are added to the row.
    flaeche->setFixedHeight(kHoehe);
    flaeche->setFocusPolicy(Qt::NoFocus);
    flaeche->viewport()->setAutoFillBackground(false);
    auto *band = new QWidget(flaeche);
    band->setAutoFillBackground(false);
    auto *zeile = new QHBoxLayout(band);
    zeile->setContentsMargins(kRand, 0, kRand, 0);
    zeile->setSpacing(kAbstand);
    // One for the whole row and owned by it; the posters hold only a reference, so it must live as
    // long as they do.
    auto *abruf = new PlakatAbruf(this);
    // Rounded up to whole pixels for the fixed width: 142.8 becomes 143.
    const int breite = int(std::ceil(kPlakatBreite));
    for (qsizetype i = 0; i < m_eintraege.size(); ++i) {
        auto *huelle = new SchaufensterHuelle(i == 0, i == m_eintraege.size() - 1, band);
        auto *innen = new QVBoxLayout(huelle);
        innen->setContentsMargins(0, 0, 0, 0);
        auto *plakat = new SchaufensterPlakat(m_eintraege[i], *abruf);
        plakat->setObjectName(QStringLiteral("schaufenster-%1").arg(i));
        innen->addWidget(new FocusRing(plakat, huelle, kSchaufensterRadius));
        huelle->setFixedWidth(breite);
        zeile->addWidget(huelle);
    }
    // Takes up the spare width, so that a few posters stay together at the left instead of
    // spreading over the row.
    zeile->addStretch(1);
    flaeche->setWidget(band);
    spalte->addWidget(flaeche);
}

// `m_fehlt` reads the member, not the parameter, which has been moved from by then; this relies on
// `m_eintrag` being declared first.
SchaufensterPlakat::SchaufensterPlakat(SchaufensterEintrag eintrag, PlakatAbruf &abruf, QWidget *parent)
    : QWidget(parent), m_eintrag(std::move(eintrag)), m_abruf(abruf), m_fehlt(m_eintrag.bild.isEmpty())
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setToolTip(m_eintrag.titel);
    // The signal reaches every poster of the row, so each repaints only for its own address.
    connect(&m_abruf, &PlakatAbruf::geaendert, this, [this](const QString &adresse) {
        if (adresse == m_eintrag.bild)
            update();
    });
}

// Written as "not above 0" so that NaN yields no bar too; a share of 1.2 is cut to 1.
std::optional<qreal> SchaufensterPlakat::balken() const
{
    if (!(m_eintrag.fortschritt > 0))
        return std::nullopt;
    return std::clamp<qreal>(m_eintrag.fortschritt, 0, 1);
}

// Tells how the last paint ended: false while the picture is still on its way, and before the
// first paint true only for an empty address.
bool SchaufensterPlakat::platzhalter() const
{
    return m_fehlt;
}

QString SchaufensterPlakat::titelZeilen() const
{
    return hoechstensZeilen(m_eintrag.titel, schaufensterTitelSchrift(font()), width(), 2);
}

// What the title and the bar leave over. With a height of 200 and a line spacing of 16 the picture
// gets 200 - 6 - 32 = 162, or 152 with a bar. `paintEvent` walks down by the same gaps, so both
// must change together.
QRectF SchaufensterPlakat::bildFlaeche() const
{
    int unten = kSchaufensterLuecke + schaufensterTitelHoehe(font());
    if (balken())
        unten += kSchaufensterLuecke + kSchaufensterBalken;
    return QRectF(0, 0, width(), std::max(0, height() - unten));
}

PlakatBild::Stand SchaufensterPlakat::malePlakat(QPainter &p, const QRectF &bild, PlakatAbruf &abruf,
                                                 const QString &adresse, int decodeBreite, MaterialSymbol symbol)
{
    // An empty address never reaches `abruf` and counts as failed, which brings out the symbol.
    PlakatBild::Stand stand = PlakatBild::Stand::fehlgeschlagen;
    if (!adresse.isEmpty())
        stand = abruf.malen(p, bild, adresse, decodeBreite, Qt::KeepAspectRatioByExpanding, kSchaufensterRadius);
    if (stand == PlakatBild::Stand::gezeigt)
        return stand;
    // The placeholder is the same on every tile of a size: painted once, then copied.
    static MalVorrat platzhalter(kPlatzhalterBytes);
    const QColor primaer = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
    // While the picture is still on its way only the tint is drawn; the symbol is for a picture
    // that will not come.
    const bool mitSymbol = stand == PlakatBild::Stand::fehlgeschlagen;
    // Names all that changes the drawing besides its box, so another accent or symbol never gets
    // the wrong copy; -1 stands for no symbol.
    const QString schluessel = QStringLiteral("%1|%2").arg(primaer.rgba()).arg(mitSymbol ? int(symbol) : -1);
    platzhalter.zeichnen(p, bild, schluessel, [&](QPainter &maler, QPointF ecke) {
        // Placed from the corner handed in, not from `bild`, since the painter here need not be
        // the tile's own.
        const QRectF feld(ecke, bild.size());
        QPainterPath form;
        form.addRoundedRect(feld, kSchaufensterRadius, kSchaufensterRadius);
        maler.save();
        maler.setClipPath(form);
        QColor tonung = primaer;
        tonung.setAlphaF(0.15f);
        maler.fillRect(feld, tonung);
        if (mitSymbol) {
            // Two fifths of the width, at most 40: a tile 80 wide gets 32, one 143 wide gets 40.
            const qreal seite = std::min<qreal>(40, feld.width() * 0.4);
            const QRectF symbolFeld(feld.center() - QPointF(seite / 2, seite / 2), QSizeF(seite, seite));
            QColor farbe = primaer;
            farbe.setAlphaF(0.8f);
            paintMaterialSymbol(maler, symbolFeld, symbol, farbe);
        }
        maler.restore();
    });
    return stand;
}

QFont SchaufensterPlakat::titelSchrift(const QFont &basis)
{
    return schaufensterTitelSchrift(basis);
}

void SchaufensterPlakat::maleTitel(QPainter &p, const QRectF &box, const QString &titel, const QFont &basis)
{
    const QFont schrift = schaufensterTitelSchrift(basis);
    p.setFont(schrift);
    p.setPen(AppAccent::textColor());
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, gebrocheneZeilen(titel, schrift, int(box.width())));
}

void SchaufensterPlakat::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bild = bildFlaeche();
    // Painting also asks for the picture, so the state is refreshed here each time for
    // `platzhalter`.
    m_fehlt = malePlakat(p, bild, m_abruf, m_eintrag.bild, SchaufensterReihe::kDecodeBreite) ==
              PlakatBild::Stand::fehlgeschlagen;

    qreal y = bild.bottom();
    // With a height of 200, a line spacing of 16 and a bar, the picture ends at 152, the track
    // runs from 158 to 162 and the title from 168 to 200.
    if (const std::optional<qreal> anteil = balken()) {
        y += kSchaufensterLuecke;
        const QRectF spur(0, y, width(), kSchaufensterBalken);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 46));
        p.drawRoundedRect(spur, 3, 3);
        if (*anteil > 0) {
            const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
            p.setBrush(akzent.primary());
            p.drawRoundedRect(QRectF(spur.topLeft(), QSizeF(spur.width() * *anteil, spur.height())), 2, 2);
        }
        y += kSchaufensterBalken;
    }
    y += kSchaufensterLuecke;
    maleTitel(p, QRectF(0, y, width(), height() - y), m_eintrag.titel, font());
    // Last, so that the shade lies over what is already painted.
    paintHover(p, this, kSchaufensterRadius);
}

void SchaufensterPlakat::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // A held key runs the action once; its repeats are still accepted, so they do not climb to
        // the parents.
        if (!event->isAutoRepeat() && m_eintrag.aktion)
            m_eintrag.aktion();
        return;
    default:
        event->ignore();
    }
}

void SchaufensterPlakat::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the poster cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_eintrag.aktion)
        m_eintrag.aktion();
    event->accept();
}

// The hover shade is drawn in `paintEvent`, so entering and leaving each ask for a repaint.
void SchaufensterPlakat::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    update();
}

void SchaufensterPlakat::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    update();
}

} // namespace tolvek
