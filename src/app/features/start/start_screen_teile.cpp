/*
 * Builds the widgets the start page is put together from: the card of one board with its poster
 * and facts, the overlay that fades between two cards, the headline with its board indicators, and
 * the key hint. The card is filled once in its constructor from a `Tafel`; each resize then places
 * poster and info column anew and decides whether the synopsis is shown. The overlay is used in
 * two steps, first holding a picture of the old card and then fading in one of the new, over the
 * backdrop it has the page paint. Clicks on the poster and the indicators leave through callbacks.
 */
#include "features/start/start_screen_teile.h"

#include "core/bilder/plakat_lader.h"
#include "core/utils/detached_task.h"
#include "features/shared/bewertung_text.h"
#include "features/shared/flow_layout.h"
#include "features/shared/fsk_badge.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "features/shared/weichzeichner.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tolvek {

namespace {

// The rating keeps this colour for icon and text whatever the accent is; the other facts take
// their icon colour from the accent.
constexpr QRgb kStartBernstein = 0xFFFFD54A;
constexpr int kStartFaktBreite = 320;

/// The short accent bar under the title.
class StartAkzentStrich : public QWidget
{
public:
    StartAkzentStrich(AppAccent akzent, QWidget *parent) : QWidget(parent), m_akzent(akzent) { setFixedSize(84, 3); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient verlauf(0, 0, width(), 0);
        verlauf.setColorAt(0, m_akzent.secondary());
        // The gradient ends in the primary colour at zero alpha, so the bar runs out to the right
        // without a hard edge.
        verlauf.setColorAt(1, startMitAlpha(m_akzent.primary(), 0));
        p.fillRect(rect(), verlauf);
    }

private:
    AppAccent m_akzent;
};

/// One fact of the facts row: an icon in `farbe` and its text, cut at 320 px.
QWidget *startFakt(MaterialSymbol symbol, const QString &text, const QColor &symbolFarbe, const QColor &textFarbe,
                   const QString &name, QWidget *parent)
{
    auto *fakt = new QWidget(parent);
    fakt->setObjectName(name);
    auto *zeile = new QHBoxLayout(fakt);
    // 18 px between facts: the row's spacing is the 8 px between its lines.
    zeile->setContentsMargins(0, 0, 10, 0);
    zeile->setSpacing(6);
    auto *symbolLabel = new TextLabel(fakt);
    // Drawn at the widget's device pixel ratio, so that the 16 px icon stays sharp on dense
    // screens.
    symbolLabel->setPixmap(materialPixmap(symbol, 16, symbolFarbe, fakt->devicePixelRatioF()));
    auto *textLabel = new TextLabel(fakt);
    textLabel->setObjectName(name + QStringLiteral("-text"));
    textLabel->setFont(startSchrift(textLabel->font(), 14, QFont::DemiBold));
    // The cut is measured with the label's own font, so the font has to be set before this line.
    // The limit covers the text alone; icon and spacing come on top.
    textLabel->setText(textLabel->fontMetrics().elidedText(text, Qt::ElideRight, kStartFaktBreite));
    startFarbe(textLabel, textFarbe);
    zeile->addWidget(symbolLabel);
    zeile->addWidget(textLabel);
    return fakt;
}

} // namespace

// Sets the text colour for labels and buttons alike: labels draw with `WindowText`, buttons with
// `ButtonText`. Working on a copy of the widget's palette leaves its other roles as they were.
void startFarbe(QWidget *widget, const QColor &farbe)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, farbe);
    p.setColor(QPalette::ButtonText, farbe);
    widget->setPalette(p);
}

/// The board's poster on the card: rounded, with a rim in the secondary colour and a glow in the primary one;
/// the raised surface colour while it loads or when it cannot be had. The widget reaches `kStartPlakatGlanz`
/// beyond the poster on every side for the glow.
class StartKartenPlakat : public QWidget
{
public:
    StartKartenPlakat(const QString &adresse, AppAccent akzent, std::function<void()> klick, QWidget *parent)
        : QWidget(parent), m_akzent(akzent), m_klick(std::move(klick))
    {
        setObjectName(QStringLiteral("start-plakat"));
        setCursor(Qt::PointingHandCursor);
        // Without an address nothing is requested, and the surface colour stays for good.
        if (adresse.isEmpty())
            return;
        // The loader is asked in device pixels, not in the layout's 360, so the poster matches the
        // screen's density.
        const int breite = PlakatBild::pixelBreite(StartScreen::kPlakatBreite, devicePixelRatioF());
        // A picture already in memory is there for the first paint; only a miss starts the
        // asynchronous load.
        m_bild = PlakatLader::instance().imSpeicher(adresse, breite);
        // The detached task can outlive the card, for instance when the board changes during the
        // load, so it gets a guarded pointer instead of `this`.
        if (m_bild.isNull())
            startDetached(laden(QPointer<StartKartenPlakat>(this), adresse, breite));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box =
            QRectF(rect()).adjusted(kStartPlakatGlanz, kStartPlakatGlanz, -kStartPlakatGlanz, -kStartPlakatGlanz);
        // The glow covers the whole widget and has to come first: the poster then hides its
        // middle, and only the margin around `box` still shows it.
        p.drawImage(QPointF(0, 0), schein());
        QPainterPath form;
        form.addRoundedRect(box, 14, 14);
        p.save();
        // The picture is scaled to fill the box and may reach beyond it; the clip cuts off that
        // excess and rounds the corners.
        p.setClipPath(form);
        if (m_bild.isNull())
            p.fillRect(box, m_akzent.surfaceHigh());
        else
            PlakatBild::malen(p, box, m_bild, Qt::KeepAspectRatioByExpanding);
        p.restore();
        p.setPen(QPen(startMitAlpha(m_akzent.secondary(), 0.55), 2));
        p.setBrush(Qt::NoBrush);
        // A 2 px pen paints 1 px to each side of its path. Moving the path in by 1 and taking
        // radius 13 puts the rim's outer edge exactly on the box with its radius of 14.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 13, 13);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Counts as a click only if the button comes up inside the widget, so sliding off the
        // poster before letting go cancels it. The glow margin belongs to the area that answers.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_klick)
            m_klick();
        event->accept();
    }
    // Accepting the press makes this widget the receiver of the release; an ignored press would go
    // on to the parent and no click would be seen here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    /// The glow, blurred once per size.
    const QImage &schein()
    {
        const qreal dichte = devicePixelRatioF();
        // The size is compared in device pixels, so a change of the pixel ratio renews the glow
        // just as a resize does. A 100 px wide widget at ratio 1.5 needs an image 150 px wide.
        const QSize pixel = size() * dichte;
        if (m_schein.size() != pixel) {
            QImage form(pixel, QImage::Format_ARGB32_Premultiplied);
            form.fill(Qt::transparent);
            QPainter p(&form);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(startMitAlpha(m_akzent.primary(), 0.55));
            const qreal rand = kStartPlakatGlanz * dichte;
            p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixel)).adjusted(rand, rand, -rand, -rand), 14 * dichte,
                              14 * dichte);
            // The painter has to be finished with the image before the blur reads it.
            p.end();
            m_schein = weichzeichnen(form, kStartPlakatGlanz / 3.0 * dichte);
            // With the ratio set, the image drawn at (0, 0) takes up the widget's logical size
            // again instead of its pixel count.
            m_schein.setDevicePixelRatio(dichte);
        }
        return m_schein;
    }

    static QCoro::Task<> laden(QPointer<StartKartenPlakat> self, QString adresse, int breite)
    {
        const BildErgebnis ergebnis = co_await PlakatLader::instance().laden(adresse, breite);
        // The card may be gone once the load returns, so `self` is checked before it is touched. A
        // failed load leaves `m_bild` null, and the surface colour remains.
        if (!self || !ergebnis.ok())
            co_return;
        self->m_bild = ergebnis.bild;
        self->update();
    }

    AppAccent m_akzent;
    std::function<void()> m_klick;
    QImage m_bild;
    QImage m_schein;
};

// --- the card ---

StartScreen::Karte::Karte(const Tafel &tafel, const L &texte, AppAccent akzent, std::function<void()> oeffnen,
                          QWidget *parent)
    : QWidget(parent), m_plakat(new StartKartenPlakat(tafel.bild(), akzent, std::move(oeffnen), this)),
      m_info(new QWidget(this)), m_angabe(new QScrollArea(m_info))
{
    setObjectName(QStringLiteral("start-karte"));
    auto *spalte = new QVBoxLayout(m_info);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(12);

    auto *titel = new ZeilenLabel(tafel.titel(), 2, m_info);
    titel->setObjectName(QStringLiteral("start-titel"));
    titel->setFont(startSchrift(titel->font(), 30, QFont::Bold));
    startFarbe(titel, Qt::white);
    spalte->addWidget(titel);
    spalte->addWidget(new StartAkzentStrich(akzent, m_info));

    const QString text = tafel.beschreibung();
    auto *angabe = new TextLabel(text.isEmpty() ? texte.vsNoDescription() : text);
    angabe->setObjectName(QStringLiteral("start-angabe"));
    // The text is shown literally; without this the label would guess and could render markup
    // found in a description.
    angabe->setTextFormat(Qt::PlainText);
    angabe->setWordWrap(true);
    angabe->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    angabe->setFont(startSchrift(angabe->font(), 16));
    startFarbe(angabe, startMitAlpha(Qt::white, 0.86));
    m_angabe->setObjectName(QStringLiteral("start-angabe-bereich"));
    // The label is created without a parent; from here on the scroll area owns it.
    m_angabe->setWidget(angabe);
    // The label follows the viewport's width, so it wraps there, and may grow taller than the
    // viewport, which gives the range to scroll.
    m_angabe->setWidgetResizable(true);
    m_angabe->setFrameShape(QFrame::NoFrame);
    m_angabe->setFocusPolicy(Qt::NoFocus);
    m_angabe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bars does not stop scrolling: the bar's value can still be moved from code. With
    // no focus of its own, the area does not take the keys from the page.
    m_angabe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_angabe->viewport()->setAutoFillBackground(false);
    // Has to follow `setWidget`, which turns the label's background filling on; otherwise the
    // backdrop would be covered behind the text.
    angabe->setAutoFillBackground(false);
    m_angabe->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    spalte->addWidget(m_angabe, 1);

    auto *fakten = new QWidget(m_info);
    fakten->setObjectName(QStringLiteral("start-fakten"));
    auto *fluss = new FlowLayout(fakten, 8, false);
    const QColor symbolFarbe = akzent.primary();
    const QColor textFarbe = startMitAlpha(Qt::white, 0.9);
    // Runtime and genre exist for films only; year, rating and age badge below are asked of the
    // board whatever its kind.
    if (const VodItem *film = tafel.film()) {
        if (const std::optional<QString> laufzeit = laufzeitText(film->durationSecs()))
            fluss->addWidget(startFakt(MaterialSymbol::timer, *laufzeit, symbolFarbe, textFarbe,
                                       QStringLiteral("start-laufzeit"), fakten));
        // Trimming first means that a genre made only of blanks adds no fact.
        const QString genre = film->genre().value_or(QString()).trimmed();
        if (!genre.isEmpty())
            fluss->addWidget(
                startFakt(MaterialSymbol::movie, genre, symbolFarbe, textFarbe, QStringLiteral("start-genre"), fakten));
    }
    if (const std::optional<int> jahr = tafel.jahr())
        fluss->addWidget(startFakt(MaterialSymbol::calendarViewWeek, QString::number(*jahr), symbolFarbe, textFarbe,
                                   QStringLiteral("start-jahr"), fakten));
    // A rating of 0 is treated like a missing one, so no star with a zero appears.
    if (const std::optional<double> wertung = tafel.bewertung(); wertung && *wertung > 0)
        fluss->addWidget(startFakt(MaterialSymbol::star, bewertungText(*wertung), QColor::fromRgba(kStartBernstein),
                                   QColor::fromRgba(kStartBernstein), QStringLiteral("start-wertung"), fakten));
    if (const std::optional<int> fsk = tafel.fsk()) {
        auto *badge = new FskBadge(fsk, 30, fakten);
        badge->setObjectName(QStringLiteral("start-fsk"));
        fluss->addWidget(badge);
    }
    spalte->addWidget(fakten);
    // Remembers the position of the stretch added next, for `anordnen`. Title, bar, synopsis and
    // facts are 0 to 3, so this is 4; it must be read before the stretch goes in, and a new row
    // above moves it along.
    m_rest = spalte->count();
    spalte->addStretch(0);
}

// Null while the card is compact, as the synopsis is hidden then. The answer can change with every
// resize, so callers should ask again rather than keep the pointer.
QScrollArea *StartScreen::Karte::angabe() const
{
    return m_kompakt ? nullptr : m_angabe;
}

void StartScreen::Karte::resizeEvent(QResizeEvent *)
{
    anordnen();
}

void StartScreen::Karte::anordnen()
{
    // The poster's glow needs room inside the card, which clips its children.
    const QRect innen = rect().adjusted(kStartPlakatGlanz, kStartPlakatGlanz, 0, -kStartPlakatGlanz);
    const KartenMass mass = kartenMass(innen.height(), innen.width());
    m_kompakt = mass.kompakt;
    m_angabe->setVisible(!m_kompakt);
    // In the compact form the hidden synopsis no longer takes up the spare height, so the trailing
    // stretch does and keeps title and facts together at the top. Otherwise it gets 0 and the
    // synopsis has all the room.
    static_cast<QBoxLayout *>(m_info->layout())->setStretch(m_rest, m_kompakt ? 1 : 0);
    const QSize plakat = mass.plakat.toSize();
    QRect plakatBox;
    QRect infoBox;
    if (mass.schmal) {
        // Narrow: the poster is centred above the text. At an inner width of 400 and a poster of
        // 200 x 300 it starts at x = 100.
        plakatBox = QRect(QPoint((innen.width() - plakat.width()) / 2, 0), plakat);
        // `QRect::bottom()` is the last row inside, hence the + 1: a poster 300 high ends at 299,
        // and the text starts at 312 after a gap of 12.
        infoBox = QRect(0, plakatBox.bottom() + 1 + 12, innen.width(), innen.height() - plakat.height() - 12);
    } else {
        // Wide: the poster stands on the left, centred in height, and the info column takes
        // exactly its top and height. An inner height of 500 and a poster of 400 give a top of 50;
        // a poster taller than the space stays at 0.
        plakatBox = QRect(QPoint(0, std::max(0, (innen.height() - plakat.height()) / 2)), plakat);
        const int links = plakat.width() + 28;
        infoBox = QRect(links, plakatBox.top(), innen.width() - links, plakat.height());
    }
    // Both boxes were worked out from (0, 0) and are now moved into the inset area.
    plakatBox.translate(innen.topLeft());
    infoBox.translate(innen.topLeft());
    // The poster widget includes its glow, so the margin is added back on every side; `paintEvent`
    // there takes it off again to find the poster.
    m_plakat->setGeometry(
        plakatBox.adjusted(-kStartPlakatGlanz, -kStartPlakatGlanz, kStartPlakatGlanz, kStartPlakatGlanz));
    m_info->setGeometry(infoBox);
}

// --- the card's fade ---

StartScreen::Blende::Blende(StartScreen *seite, QWidget *parent)
    : QWidget(parent), m_seite(seite), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("start-blende"));
    // The overlay lies above the card, so clicks have to pass through it to the poster.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kKarteMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        m_wert = wert.toReal();
        update();
    });
    // Runs only when the fade reaches its end, not when `halten` stops it midway. It frees both
    // pictures and uncovers the real card.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_alt = m_neu = QPixmap();
        hide();
    });
    hide();
}

// First step of a card change: covers the parent with the old card's picture at full opacity, so
// the new card can be built beneath it unseen. It stays that way until `einblenden` is called.
void StartScreen::Blende::halten(QPixmap alt)
{
    m_animation->stop();
    m_alt = std::move(alt);
    m_neu = QPixmap();
    m_wert = 0;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
}

// Second step, after `halten`: that call has stopped a fade still running, and `start` on a
// running animation would do nothing.
void StartScreen::Blende::einblenden(QPixmap neu)
{
    m_neu = std::move(neu);
    m_animation->start();
}

void StartScreen::Blende::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.save();
    // Shifts the painter to page coordinates, so the backdrop lines up with the page behind. With
    // the overlay at (40, 100) on the page, the page's point (40, 100) lands on its corner. This
    // needs the page to be an ancestor of the overlay.
    p.translate(-mapTo(m_seite, QPoint(0, 0)));
    m_seite->hintergrundMalen(p, m_seite->rect());
    p.restore();
    // The two opacities add up to 1: at 0.25 the old card is drawn with 0.75 and the new one with
    // 0.25. While only the old one is held, `m_neu` is null and draws nothing.
    p.setOpacity(1 - m_wert);
    p.drawPixmap(0, 0, m_alt);
    p.setOpacity(m_wert);
    p.drawPixmap(0, 0, m_neu);
}

// --- the headline ---

StartScreen::Kopf::Kopf(std::function<void(int)> gewaehlt, QWidget *parent)
    : QWidget(parent), m_gewaehlt(std::move(gewaehlt))
{
    setObjectName(QStringLiteral("start-kopf"));
    setFixedHeight(kHoehe);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StartScreen::Kopf::setzen(const QString &vorne, const QString &linie, int anzahl, int index, AppAccent akzent)
{
    m_vorne = vorne;
    m_linie = linie;
    m_anzahl = anzahl;
    m_index = index;
    m_akzent = akzent;
    update();
}

void StartScreen::Kopf::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int mitte = height() / 2;
    paintMaterialSymbol(p, QRectF(0, mitte - 11, 22, 22), MaterialSymbol::fiberNew, m_akzent.primary());
    const int punkteBreite = punkte();
    QFont f = startSchrift(font(), 14, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int links = 32;
    // The text gets what icon, indicators and a gap of 20 leave over. A width of 600 with 100 for
    // the indicators gives 600 - 32 - 100 - 20 = 448, and never less than 0.
    const int platz = std::max(0, width() - links - punkteBreite - 20);
    const QString vorne = fm.elidedText(m_vorne, Qt::ElideRight, platz);
    p.setPen(startMitAlpha(Qt::white, 0.92));
    p.drawText(QRect(links, 0, platz, height()), Qt::AlignLeft | Qt::AlignVCenter, vorne);
    const int rest = platz - fm.horizontalAdvance(vorne);
    // The second part follows only if the first one fitted uncut. With 448 of room and 200 used,
    // 248 remain, and it starts at 32 + 448 - 248 = 232, right behind the first.
    if (vorne == m_vorne && rest > 0) {
        p.setPen(m_akzent.primary());
        p.drawText(QRect(links + platz - rest, 0, rest, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_linie, Qt::ElideRight, rest));
    }
    // The indicators end at the right edge, the current one 24 wide and the others 8.
    // `mousePressEvent` walks the same positions, so a change of widths has to be made in both.
    int x = width() - punkteBreite;
    for (int i = 0; i < m_anzahl; ++i) {
        const int breite = i == m_index ? 24 : 8;
        p.setPen(Qt::NoPen);
        p.setBrush(i == m_index ? m_akzent.primary() : startMitAlpha(Qt::white, 0.3));
        p.drawRoundedRect(QRectF(x, mitte - 2.5, breite, 5), 2.5, 2.5);
        x += breite + kAbstand;
    }
}

void StartScreen::Kopf::mousePressEvent(QMouseEvent *event)
{
    int x = width() - punkte();
    for (int i = 0; i < m_anzahl; ++i) {
        const int breite = i == m_index ? 24 : 8;
        // Each indicator answers a little around it, as a finger is wider than 8 px.
        if (event->position().x() >= x - kAbstand / 2 && event->position().x() < x + breite + kAbstand / 2) {
            event->accept();
            m_gewaehlt(i);
            return;
        }
        x += breite + kAbstand;
    }
    // A press beside the indicators is left to the parent widget.
    event->ignore();
}

// --- the hint ---

StartScreen::Hinweis::Hinweis(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("start-hinweis"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(24);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->setDuration(kHinweisMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        m_deckkraft = wert.toReal();
        update();
    });
}

void StartScreen::Hinweis::setText(const QString &text)
{
    m_text = text;
    update();
}

// Fades the hint by opacity alone: the widget stays in the layout with its fixed height, so
// nothing around it moves. A call after the fade has ended runs it again from full opacity.
void StartScreen::Hinweis::ausblenden()
{
    m_animation->start();
}

void StartScreen::Hinweis::paintEvent(QPaintEvent *)
{
    // Once faded out, nothing is painted, though the text is kept.
    if (m_deckkraft <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_deckkraft);
    const QColor farbe = startMitAlpha(Qt::white, 0.7);
    paintMaterialSymbol(p, QRectF(0, (height() - 18) / 2.0, 18, 18), MaterialSymbol::settingsRemote, farbe);
    QFont f = startSchrift(font(), 13);
    p.setFont(f);
    p.setPen(farbe);
    const QRect box(26, 0, width() - 26, height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(m_text, Qt::ElideRight, box.width()));
}

} // namespace tolvek
