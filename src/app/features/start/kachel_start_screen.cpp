/*
 * Builds the tile start page: a first screenful with name, clock and tiles, and below it a hero
 * panel and rows, all in one scroll list. The constructor sets up the widgets, the clock's timer
 * and the load; the lists arrive later, and aufbauen() turns them into widgets once. Tiles pass
 * the focus among themselves by a table, and arrows they leave fall to the page's directional
 * move. A focus handler scrolls to the tiles or the hero and remembers the last focused control
 * for showEvent(). Pictures come from the shared poster loader, from memory at once or later
 * through coroutines.
 */
#include "features/start/kachel_start_screen.h"

#include "core/bilder/plakat_lader.h"
#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/series/series_detail_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/glass_panel.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/schaufenster_reihe.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/weichzeichner.h"
#include "features/shared/zeilen_kuerzen.h"
#include "features/start/start_stil.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

// These values index both m_kacheln and the neighbour table, so a new tile needs its entry in the
// table at the same position.
enum KachelNr { kachelLive, kachelFilme, kachelSerien, kachelEinstellungen, kachelProfile, kachelWeitere };

enum class KachelGroesse { gross, normal, klein };

void kachelTextFarbe(QWidget *widget, const QColor &farbe)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, farbe);
    widget->setPalette(p);
}

/// The theme's muted colour for secondary text.
QColor kachelBlass()
{
    return startMitAlpha(AppAccent::textColor(), 0.62);
}

/// The neighbour of each tile for each arrow; -1 where the ordinary focus move decides.
struct KachelNachbarn
{
    int links = -1, rechts = -1, hoch = -1, runter = -1;
};
// The rows follow KachelNr. The moves are not all reversible: down from films leads to settings
// and up from there back to films, but up from the last tile leads to series, whose down leads to
// profiles. Up from the upper tiles and down from the lower ones have no entry, so the page looks
// for a target there, which is how the focus gets to the hero and the rows.
constexpr std::array<KachelNachbarn, 6> kKachelNachbarn{{
    {-1, kachelFilme, -1, -1},
    {kachelLive, kachelSerien, -1, kachelEinstellungen},
    {kachelFilme, -1, -1, kachelProfile},
    {kachelLive, kachelProfile, kachelFilme, -1},
    {kachelEinstellungen, kachelWeitere, kachelSerien, -1},
    {kachelProfile, -1, kachelSerien, -1},
}};

// `kachel` must be a value of KachelNr, since the table is read unchecked. Keys other than the
// four arrows give -1, like a missing neighbour.
int kachelNachbar(int kachel, int taste)
{
    const KachelNachbarn &n = kKachelNachbarn[std::size_t(kachel)];
    switch (taste) {
    case Qt::Key_Left:
        return n.links;
    case Qt::Key_Right:
        return n.rechts;
    case Qt::Key_Up:
        return n.hoch;
    case Qt::Key_Down:
        return n.runter;
    default:
        return -1;
    }
}

/// A tile's content over its glass: the icon, the label and the subtitle. Outside TV mode the icon is white
/// under a gradient from the secondary to the primary colour with a glow of the primary colour; both are drawn
/// once per size into one picture, which is cheaper than a shadow effect on every frame.
class KachelInhalt final : public QWidget
{
public:
    // The stretches above and below centre the icon and labels vertically. m_platz is an empty
    // widget that only keeps room for the icon: the layout positions it, and paintEvent() draws
    // the picture there, so the glow may spread past that room.
    KachelInhalt(MaterialSymbol symbol, KachelGroesse groesse, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_groesse(groesse), m_platz(new QWidget(this)),
          m_name(new TextLabel(this)), m_unter(new TextLabel(this))
    {
        const bool klein = groesse == KachelGroesse::klein;
        const int rand = klein ? 14 : 22;
        auto *spalte = new QVBoxLayout(this);
        spalte->setContentsMargins(rand, rand, rand, rand);
        spalte->setSpacing(0);
        spalte->addStretch(1);
        const Qt::Alignment ausrichtung = klein ? Qt::AlignHCenter : Qt::AlignLeft;
        m_platz->setFixedSize(symbolGroesse(), symbolGroesse());
        spalte->addWidget(m_platz, 0, ausrichtung);
        spalte->addSpacing(klein ? 8 : 14);
        const int schrift = groesse == KachelGroesse::gross ? 30 : groesse == KachelGroesse::normal ? 21 : 14;
        m_name->setFont(startSchrift(font(), schrift, QFont::Bold));
        m_name->setAlignment(ausrichtung);
        kachelTextFarbe(m_name, AppAccent::textColor());
        spalte->addWidget(m_name);
        m_unter->setFont(textFont(TextStyle::body, font()));
        kachelTextFarbe(m_unter, kachelBlass());
        m_unter->hide();
        spalte->addSpacing(4);
        spalte->addWidget(m_unter);
        spalte->addStretch(1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // No value hides the subtitle, and the small tile hides it even when there is one.
    void setzen(const QString &name, const std::optional<QString> &unter)
    {
        m_name->setText(name);
        m_unter->setText(unter.value_or(QString()));
        m_unter->setVisible(unter.has_value() && m_groesse != KachelGroesse::klein);
    }

protected:
    // The picture is larger than the icon by the glow on each side, so it starts that far up and
    // left of the room kept for the icon: 48 for the large tile, 0 in TV mode.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(QPointF(m_platz->pos()) - QPointF(schein(), schein()), symbolBild());
    }

private:
    int symbolGroesse() const
    {
        return m_groesse == KachelGroesse::gross ? 96 : m_groesse == KachelGroesse::normal ? 46 : 28;
    }

    /// How far the glow reaches beyond the icon; none in TV mode.
    int schein() const
    {
        if (AppSettings::instance().tvMode)
            return 0;
        return m_groesse == KachelGroesse::gross ? 48 : 26;
    }

    // Returns the finished picture, drawing it at the first paint and again when the widget's
    // pixel density changes, for example after a move to another screen. The glowing picture is
    // built in device pixels: the large tile has 96 plus twice 48, that is 192, which at density
    // 1.5 makes 288 pixels.
    const QPixmap &symbolBild()
    {
        const qreal dichte = devicePixelRatioF();
        const int seite = symbolGroesse();
        if (!m_bild.isNull() && m_bildDichte == dichte)
            return m_bild;
        const AppAccent akzent = startAkzent();
        if (AppSettings::instance().tvMode) {
            m_bild = materialPixmap(m_symbol, seite, akzent.secondary(), dichte);
            m_bildDichte = dichte;
            return m_bild;
        }
        const int rand = schein();
        const int pixel = int(std::ceil((seite + 2 * rand) * dichte));
        const QRectF symbolKasten(rand * dichte, rand * dichte, seite * dichte, seite * dichte);

        // The glow: the icon's shape in the primary colour at 45 %, blurred (blur 34 on the large tile, else 18).
        QImage schatten(pixel, pixel, QImage::Format_ARGB32_Premultiplied);
        schatten.fill(Qt::transparent);
        {
            QPainter p(&schatten);
            p.setRenderHint(QPainter::Antialiasing);
            paintMaterialSymbol(p, symbolKasten, m_symbol, startMitAlpha(akzent.primary(), 0.45));
        }
        const qreal unschaerfe = m_groesse == KachelGroesse::gross ? 34 : 18;
        // 34 leads to a strength of about 20.1 and 18 to about 10.9, times the density so that the
        // glow keeps its size relative to the icon.
        QImage ergebnis = weichzeichnen(schatten, (unschaerfe * 0.57735 + 0.5) * dichte);

        // The icon: white, painted over with the gradient.
        QImage symbol(pixel, pixel, QImage::Format_ARGB32_Premultiplied);
        symbol.fill(Qt::transparent);
        {
            QPainter p(&symbol);
            p.setRenderHint(QPainter::Antialiasing);
            paintMaterialSymbol(p, symbolKasten, m_symbol, Qt::white);
            // SourceIn keeps the alpha already painted and replaces the colour, so the gradient
            // shows only inside the icon's shape and its smooth edges stay.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            QLinearGradient verlauf(symbolKasten.topLeft(), symbolKasten.bottomRight());
            verlauf.setColorAt(0, akzent.secondary());
            verlauf.setColorAt(1, akzent.primary());
            p.fillRect(symbolKasten, verlauf);
        }
        {
            QPainter p(&ergebnis);
            p.drawImage(0, 0, symbol);
        }
        m_bild = QPixmap::fromImage(ergebnis);
        // Tells Qt that these are device pixels; without it the picture would be drawn larger by
        // the density, 288 instead of 192 wide at 1.5.
        m_bild.setDevicePixelRatio(dichte);
        m_bildDichte = dichte;
        return m_bild;
    }

    MaterialSymbol m_symbol;
    KachelGroesse m_groesse;
    QWidget *m_platz;
    QLabel *m_name;
    QLabel *m_unter;
    QPixmap m_bild;
    qreal m_bildDichte = 0;
};

/// The hero's poster in 2:3 with rounded corners; nothing while it loads or when it cannot be had.
class KachelHeldPlakat final : public QWidget
{
public:
    // Asks the memory first, so a poster already held there shows at the first paint without a
    // load. The width asked for depends on heldPlakatBreite() and the pixel density, not on the
    // widget's own size.
    KachelHeldPlakat(const QString &adresse, QWidget *parent) : QWidget(parent)
    {
        const int breite = PlakatBild::pixelBreite(KachelStartScreen::heldPlakatBreite(), devicePixelRatioF());
        m_bild = PlakatLader::instance().imSpeicher(adresse, breite);
        if (m_bild.isNull())
            startDetached(laden(QPointer<KachelHeldPlakat>(this), adresse, breite));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_bild.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath form;
        form.addRoundedRect(QRectF(rect()), 10, 10);
        p.setClipPath(form);
        PlakatBild::malen(p, QRectF(rect()), m_bild, Qt::KeepAspectRatioByExpanding);
    }

private:
    // Static with a guarded pointer: the widget can be deleted during the wait, and then nothing
    // of it may be touched. A failed load leaves the picture empty, which paints nothing.
    static QCoro::Task<> laden(QPointer<KachelHeldPlakat> self, QString adresse, int breite)
    {
        const BildErgebnis ergebnis = co_await PlakatLader::instance().laden(adresse, breite);
        if (!self || !ergebnis.ok())
            co_return;
        self->m_bild = ergebnis.bild;
        self->update();
    }

    QImage m_bild;
};

} // namespace

// --- a tile ---

/// One tile: a glass panel in a focus ring. Its arrows follow the neighbour table; OK, Space, a tap or a click
/// runs its action; every other key goes on to the page's focus moves.
class KachelStartScreen::Kachel final : public QWidget
{
public:
    // The content is built without a parent and handed to the glass panel. Glass and content let
    // the mouse through, so the tile itself gets the events. The ignored size hints leave the
    // tile's size to the page's layouts, whatever the length of its label.
    Kachel(int nr, MaterialSymbol symbol, KachelGroesse groesse, std::function<void()> aktion,
           std::function<Kachel *(int)> nachbar, QWidget *parent)
        : QWidget(parent), m_nr(nr), m_aktion(std::move(aktion)), m_nachbar(std::move(nachbar)),
          m_inhalt(new KachelInhalt(symbol, groesse, nullptr))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        auto *schicht = new QVBoxLayout(this);
        schicht->setContentsMargins(0, 0, 0, 0);
        auto *glas = new GlassPanel(m_inhalt, QMargins(), 20, false, this);
        glas->setAttribute(Qt::WA_TransparentForMouseEvents);
        schicht->addWidget(glas);
    }

    void setzen(const QString &name, const std::optional<QString> &unter) { m_inhalt->setzen(name, unter); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int taste = event->key();
        if (taste == Qt::Key_Select || taste == Qt::Key_Return || taste == Qt::Key_Enter || taste == Qt::Key_Space) {
            event->accept();
            // Holding the key sends repeats; they are accepted but do not run the action again.
            if (!event->isAutoRepeat() && m_aktion)
                m_aktion();
            return;
        }
        const int ziel = kachelNachbar(m_nr, taste);
        if (ziel >= 0) {
            event->accept();
            if (Kachel *k = m_nachbar(ziel))
                k->setFocus(Qt::TabFocusReason);
            return;
        }
        event->ignore();
    }

    // The rectangle check lets the user call off a press by dragging off the tile before
    // releasing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_aktion)
            m_aktion();
        event->accept();
    }

private:
    int m_nr;
    std::function<void()> m_aktion;
    std::function<Kachel *(int)> m_nachbar;
    KachelInhalt *m_inhalt;
};

// --- the hero panel ---

/// The newest film over its own picture: blurred once, under a gradient of the page's background, with the poster,
/// the facts, the synopsis and a Play button.
class KachelStartScreen::Held final : public QWidget
{
public:
    static constexpr qreal kRadius = 22;

    // Puts the poster on the left and the text column on the right, which takes the remaining
    // width; a film without a picture address gets the text only. The picture is requested twice,
    // by the poster and here for the background, each with its own width.
    Held(const VodItem &film, const MessageTexts &texte, std::function<void()> abspielen, QWidget *parent)
        : QWidget(parent), m_adresse(film.icon().value_or(QString())), m_akzent(startAkzent())
    {
        setObjectName(QStringLiteral("kachel-held"));
        setFixedHeight(kHeldHoehe);
        auto *zeile = new QHBoxLayout(this);
        zeile->setContentsMargins(20, 20, 20, 20);
        zeile->setSpacing(20);
        if (!m_adresse.isEmpty()) {
            auto *plakat = new KachelHeldPlakat(m_adresse, this);
            plakat->setObjectName(QStringLiteral("kachel-held-plakat"));
            const int hoehe = kHeldHoehe - 40;
            // The 40 are the layout's top and bottom margins of 20 each; the width follows from
            // 2:3, so a height of 240 would give 160.
            plakat->setFixedSize(qRound(hoehe * 2.0 / 3.0), hoehe);
            zeile->addWidget(plakat);
        }
        auto *spalte = new QVBoxLayout;
        spalte->setSpacing(6);
        spalte->addStretch(1);
        auto *oben = new TextLabel(texte.optikRowNew().toUpper(), this);
        QFont klein = startSchrift(font(), 12, QFont::Bold);
        klein.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        oben->setFont(klein);
        kachelTextFarbe(oben, m_akzent.primary());
        spalte->addWidget(oben);

        auto *titel = new TextLabel(this);
        titel->setObjectName(QStringLiteral("kachel-held-titel"));
        titel->setFont(startSchrift(font(), 28, QFont::ExtraBold));
        kachelTextFarbe(titel, AppAccent::textColor());
        titel->setText(film.title());
        // With an ignored size hint a long title cannot widen the page; resizeEvent() cuts it to
        // the width it gets, starting from the full title kept in m_titelVoll.
        titel->setMinimumWidth(1);
        titel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_titel = titel;
        m_titelVoll = film.title();
        spalte->addWidget(titel);

        // Facts the film lacks are left out together with their separator. Year 2021, genre Drama
        // and rating 7 give "2021  ·  Drama  ·  ★ 7.0".
        QStringList fakten;
        if (film.year())
            fakten << QString::number(*film.year());
        if (!film.genre().value_or(QString()).isEmpty())
            fakten << *film.genre();
        if (film.rating())
            fakten << QStringLiteral("★ ") + QString::number(*film.rating(), 'f', 1);
        if (!fakten.isEmpty()) {
            auto *zeileFakten = new TextLabel(fakten.join(QStringLiteral("  ·  ")), this);
            zeileFakten->setObjectName(QStringLiteral("kachel-held-fakten"));
            zeileFakten->setFont(textFont(TextStyle::body, font()));
            kachelTextFarbe(zeileFakten, startMitAlpha(AppAccent::textColor(), 0.78));
            spalte->addWidget(zeileFakten);
        }
        const QString text = film.synopsis().value_or(QString());
        if (!text.isEmpty()) {
            auto *angabe = new ZeilenLabel(text, 3, this);
            angabe->setObjectName(QStringLiteral("kachel-held-text"));
            angabe->setWordWrap(true);
            angabe->setFont(textFont(TextStyle::body, font()));
            angabe->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            kachelTextFarbe(angabe, startMitAlpha(AppAccent::textColor(), 0.85));
            spalte->addWidget(angabe);
        }
        spalte->addSpacing(8);
        auto *knopf = new QPushButton(texte.vsPlay(), this);
        knopf->setObjectName(QStringLiteral("kachel-held-abspielen"));
        knopf->setProperty(kFilledProperty, true);
        knopf->setCursor(Qt::PointingHandCursor);
        setSymbol(knopf, MaterialSymbol::playArrow, m_akzent.onPrimary());
        connect(knopf, &QPushButton::clicked, this, std::move(abspielen));
        auto *knopfZeile = new QHBoxLayout;
        knopfZeile->addWidget(new FocusRing(knopf, this));
        knopfZeile->addStretch(1);
        spalte->addLayout(knopfZeile);
        spalte->addStretch(1);
        zeile->addLayout(spalte, 1);

        if (!m_adresse.isEmpty()) {
            const int breite = PlakatBild::pixelBreite(kHeldHintergrundBreite, devicePixelRatioF());
            // When the picture is not in memory, the panel paints the plain background colour
            // under its gradient until hintergrund() brings it.
            m_bild = PlakatLader::instance().imSpeicher(m_adresse, breite);
            if (m_bild.isNull())
                startDetached(hintergrund(QPointer<Held>(this), m_adresse, breite));
        }
    }

protected:
    // Qt runs the layout before it delivers the resize, so the title's width is already the new
    // one. Cutting from the full title lets it grow again when the panel gets wider.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_titel->setText(QFontMetrics(m_titel->font()).elidedText(m_titelVoll, Qt::ElideRight, m_titel->width()));
    }

    // Picture, gradient and border are painted in that order. The gradient is nearly opaque on the
    // left, where the text begins, and lets more of the picture through towards the right.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath form;
        form.addRoundedRect(box, kRadius, kRadius);
        p.setClipPath(form);
        const QImage &bild = hinten();
        if (bild.isNull())
            p.fillRect(box, m_akzent.background());
        else
            PlakatBild::malen(p, box, bild, Qt::KeepAspectRatioByExpanding);
        QLinearGradient verlauf(box.topLeft(), box.topRight());
        verlauf.setColorAt(0, startMitAlpha(m_akzent.background(), 0.96));
        verlauf.setColorAt(1, startMitAlpha(m_akzent.background(), 0.55));
        p.fillRect(box, verlauf);
        // Without the clip the border keeps its own smooth edge; the inset of half a pixel puts
        // the one-pixel line on whole pixels inside the widget.
        p.setClipping(false);
        p.setPen(QPen(startMitAlpha(m_akzent.primary(), 0.22), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }

private:
    /// The background as painted: the picture, blurred once for the film (σ 28 at the panel's size) unless TV mode
    /// or a performance level above 0 asks for the plain one.
    const QImage &hinten()
    {
        // Gives the blurred picture once it exists, even if the settings change later, and
        // otherwise the plain one, which is null until it has loaded.
        if (m_bild.isNull() || !heldUnscharf() || m_unscharfFertig)
            return m_unscharfFertig ? m_unscharf : m_bild;
        // The blur works on the picture's own pixels, so the wanted blur is divided by the factor
        // by which painting enlarges the picture. A panel of 1200 x 300 and a picture of 600 x 900
        // at ratio 1 give max(2, 0.33) = 2, so 28 becomes 14. The lower bound of 0.01 prevents a
        // division by zero for a panel without size. The size at the first blurred paint counts; a
        // later resize reuses the result.
        const qreal mass =
            std::max(qreal(width()) / m_bild.width(), qreal(height()) / m_bild.height()) / m_bild.devicePixelRatioF();
        m_unscharf = weichzeichnen(m_bild, kHeldUnschaerfe / std::max<qreal>(mass, 0.01));
        m_unscharfFertig = true;
        return m_unscharf;
    }

    // Repaints after a failure too; m_bild is then still null and the plain colour stays.
    static QCoro::Task<> hintergrund(QPointer<Held> self, QString adresse, int breite)
    {
        const BildErgebnis ergebnis = co_await PlakatLader::instance().laden(adresse, breite);
        if (!self)
            co_return;
        if (ergebnis.ok())
            self->m_bild = ergebnis.bild;
        self->update();
    }

    QString m_adresse;
    AppAccent m_akzent;
    QLabel *m_titel;
    QString m_titelVoll;
    QImage m_bild;
    QImage m_unscharf;
    bool m_unscharfFertig = false;
};

// --- the page ---

KachelStartScreen::KachelStartScreen(std::function<void(int)> bereich, std::function<void()> einstellungen,
                                     QWidget *parent)
    : KachelStartScreen(std::move(bereich), std::move(einstellungen), Umgebung{}, parent)
{}

// Whatever `umgebung` leaves unset comes from the running app: the system scheduler and clock, the
// configured source, and the profile manager's unfinished films, read when they are asked for.
// m_uhr reads m_clock and m_untenSpalte takes m_unten, so these members have to be declared in
// that order. In the body, aufbauen() first shows the time and laden() comes last, because its
// result builds on the finished widgets.
KachelStartScreen::KachelStartScreen(std::function<void(int)> bereich, std::function<void()> einstellungen,
                                     Umgebung umgebung, QWidget *parent)
    : QWidget(parent), m_bereich(std::move(bereich)), m_einstellungen(std::move(einstellungen)),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system()),
      m_clock(umgebung.clock ? *umgebung.clock : Clock::system()),
      m_quelle(umgebung.quelle ? *umgebung.quelle
                               : StartQuelle::vom(XtreamClient(AppSettings::instance().xtreamConfig()))),
      m_offen(umgebung.offen ? std::move(umgebung.offen) : std::function<LinkedHash<qint64, MediaProgress>()>([] {
          return ProfileManager::instance().unfinishedMovies();
      })),
      m_uhr(QDateTime::fromMSecsSinceEpoch(m_clock.nowMs())), m_liste(new QScrollArea), m_block(new QWidget),
      m_zeit(new QLabel), m_datum(new QLabel), m_name(new QLabel), m_unten(new QWidget),
      m_untenSpalte(new QVBoxLayout(m_unten))
{
    setObjectName(QStringLiteral("kachel-start"));
    // paintEvent() keeps this promise by filling the whole page; the list's viewport and content
    // leave their backgrounds unfilled so that this colour shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const AppAccent akzent = startAkzent();

    auto *inhalt = new QWidget;
    inhalt->setAutoFillBackground(false);
    auto *spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    // The first screenful: the header and the tiles.
    auto *blockSpalte = new QVBoxLayout(m_block);
    blockSpalte->setContentsMargins(28, 18, 28, 24);
    blockSpalte->setSpacing(0);
    auto *kopf = new QHBoxLayout;
    m_name->setObjectName(QStringLiteral("kachel-name"));
    QFont nameSchrift = startSchrift(font(), 34, QFont::ExtraBold);
    nameSchrift.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_name->setFont(nameSchrift);
    m_name->setText(AppSettings::instance().anzeigeNameEffektiv());
    kachelTextFarbe(m_name, akzent.primary());
    kopf->addWidget(m_name, 0, Qt::AlignVCenter);
    kopf->addStretch(1);
    auto *uhrSpalte = new QVBoxLayout;
    uhrSpalte->setSpacing(0);
    m_zeit->setObjectName(QStringLiteral("kachel-zeit"));
    m_zeit->setFont(startSchrift(font(), 32, QFont::Bold));
    m_zeit->setAlignment(Qt::AlignRight);
    kachelTextFarbe(m_zeit, AppAccent::textColor());
    m_datum->setObjectName(QStringLiteral("kachel-datum"));
    m_datum->setFont(textFont(TextStyle::caption, font()));
    m_datum->setAlignment(Qt::AlignRight);
    kachelTextFarbe(m_datum, kachelBlass());
    uhrSpalte->addWidget(m_zeit);
    uhrSpalte->addWidget(m_datum);
    kopf->addLayout(uhrSpalte);
    blockSpalte->addLayout(kopf);
    blockSpalte->addSpacing(22);

    // Looks the tile up when a key is pressed, so a tile may name a neighbour that is built after
    // it, as the live tile does with films.
    const auto nachbar = [this](int nr) { return m_kacheln[std::size_t(nr)]; };
    // Builds a tile, stores it in m_kacheln and returns the focus ring around it for the layout.
    // The ring gets its parent from the layout, once that belongs to a widget.
    const auto kachel = [&](int nr, const char *name, MaterialSymbol symbol, KachelGroesse groesse,
                            std::function<void()> aktion) {
        auto *k = new Kachel(nr, symbol, groesse, std::move(aktion), nachbar, nullptr);
        k->setObjectName(QString::fromLatin1(name));
        m_kacheln[std::size_t(nr)] = k;
        return new FocusRing(k, nullptr, 20);
    };
    // The inner lambda copies the number, since `b` is gone when the tile is pressed. Without a
    // callback the tile does nothing.
    const auto zuBereich = [this](int b) {
        return [this, b] {
            if (m_bereich)
                m_bereich(b);
        };
    };
    const auto zuEinstellungen = [this] {
        if (m_einstellungen)
            m_einstellungen();
    };
    // The stretch factors share out the width 4 to 6 between the live tile and the rest, and the
    // height 5 to 3 between the upper and lower tiles. With 1000 left after the gap of 18, the
    // live tile gets 400 and the right side 600.
    auto *kacheln = new QHBoxLayout;
    kacheln->setSpacing(18);
    kacheln->addWidget(kachel(kachelLive, "kachel-live", MaterialSymbol::liveTv, KachelGroesse::gross, zuBereich(1)),
                       4);
    auto *rechts = new QVBoxLayout;
    rechts->setSpacing(18);
    auto *obenZeile = new QHBoxLayout;
    obenZeile->setSpacing(18);
    obenZeile->addWidget(
        kachel(kachelFilme, "kachel-filme", MaterialSymbol::movie, KachelGroesse::normal, zuBereich(2)));
    obenZeile->addWidget(
        kachel(kachelSerien, "kachel-serien", MaterialSymbol::videoLibrary, KachelGroesse::normal, zuBereich(3)));
    auto *untenZeile = new QHBoxLayout;
    untenZeile->setSpacing(18);
    untenZeile->addWidget(kachel(kachelEinstellungen, "kachel-einstellungen", MaterialSymbol::settings,
                                 KachelGroesse::klein, zuEinstellungen));
    untenZeile->addWidget(
        kachel(kachelProfile, "kachel-profile", MaterialSymbol::face, KachelGroesse::klein, zuEinstellungen));
    untenZeile->addWidget(
        kachel(kachelWeitere, "kachel-weitere", MaterialSymbol::apps, KachelGroesse::klein, zuBereich(9)));
    rechts->addLayout(obenZeile, 5);
    rechts->addLayout(untenZeile, 3);
    kacheln->addLayout(rechts, 6);
    blockSpalte->addLayout(kacheln, 1);
    // Needs all six tiles to exist, as it writes to each of them.
    kachelTexte();
    spalte->addWidget(m_block);

    // Below: the hero panel and the rows, built when the lists are there.
    m_untenSpalte->setContentsMargins(0, 0, 0, 24);
    m_untenSpalte->setSpacing(0);
    m_unten->setAutoFillBackground(false);
    spalte->addWidget(m_unten);
    spalte->addStretch(1);

    m_liste->setObjectName(QStringLiteral("kachel-liste"));
    m_liste->setFrameShape(QFrame::NoFrame);
    m_liste->setWidgetResizable(true);
    m_liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list takes no focus itself, so the arrows stop at the controls inside it.
    m_liste->setFocusPolicy(Qt::NoFocus);
    m_liste->viewport()->setAutoFillBackground(false);
    m_liste->setWidget(inhalt);
    auto *seite = new QVBoxLayout(this);
    seite->setContentsMargins(0, 0, 0, 0);
    m_bereichsFlaeche = new TvContentArea(QStringLiteral("start"), m_liste, this);
    seite->addWidget(m_bereichsFlaeche);

    // A tile that takes the focus shows the whole first screenful again.
    PointerFocus::install();
    // The signal reports focus changes in the whole app, so the handler has to check that the
    // control belongs to this page. m_zuletzt is set before the pointer is considered, so a
    // control picked with the pointer is restored by showEvent() too, although the list does not
    // scroll for it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *jetzt) {
        // Only what the user reached on the shown page counts, not where the focus goes while the page hides.
        if (jetzt && isVisible() && isAncestorOf(jetzt))
            m_zuletzt = jetzt;
        // What the pointer picked stays under it.
        if (PointerFocus::gave(jetzt))
            return;
        // The hero's button shows its whole panel, not only the button near the top. Its ring, built after this
        // page, moves the list in a frame of its own; this comes one frame later.
        if (jetzt && jetzt->objectName() == QLatin1String("kachel-held-abspielen") && isAncestorOf(jetzt)) {
            afterFrame(this, [this] {
                afterFrame(this, [this] {
                    // Scrolls to the wrapper around the panel, whose top margin of 26 stays
                    // visible above it. mapTo() measures within the list's content, so the current
                    // scroll position does not matter.
                    if (QWidget *held = findChild<QWidget *>(QStringLiteral("kachel-held")))
                        m_liste->verticalScrollBar()->setValue(
                            held->parentWidget()->mapTo(m_liste->widget(), QPoint(0, 0)).y());
                });
            });
            return;
        }
        if (!jetzt || std::find(m_kacheln.begin(), m_kacheln.end(), jetzt) == m_kacheln.end())
            return;
        // After the focus ring has moved the list for its tile.
        afterFrame(this, [this] {
            // Asked again, because the focus may have moved on to the rows during the frame.
            if (std::find(m_kacheln.begin(), m_kacheln.end(), QApplication::focusWidget()) != m_kacheln.end())
                m_liste->verticalScrollBar()->setValue(0);
        });
    });

    aufbauen();
    m_scheduler.nachMs(kUhrTaktMs, this, [this] { uhrTakt(); });
    laden();
}

void KachelStartScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The live tile has the focus at first; back from a page opened here, the control that opened it has it again.
    // Taken now: the stack hands the focus to the first control as it shows the page.
    const QPointer<QWidget> ziel = m_zuletzt;
    afterFrame(this, [this, ziel] {
        // The page may be hidden again before the frame is over. The remembered control may be
        // gone or hidden by then, and in that case the live tile takes the focus.
        if (!isVisible())
            return;
        if (ziel && ziel->isVisible())
            ziel->setFocus(Qt::OtherFocusReason);
        else
            m_kacheln[kachelLive]->setFocus(Qt::OtherFocusReason);
    });
}

KachelStartScreen::~KachelStartScreen() = default;

// Leaves the tiles as they are when no texts are found for this widget; changeEvent() tries again.
// The three small tiles have no subtitle.
void KachelStartScreen::kachelTexte()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    m_kacheln[kachelLive]->setzen(texte->navLive(), texte->optikTileLiveSub());
    m_kacheln[kachelFilme]->setzen(texte->navMovies(), texte->optikTileMoviesSub());
    m_kacheln[kachelSerien]->setzen(texte->navSeries(), texte->optikTileSeriesSub());
    m_kacheln[kachelEinstellungen]->setzen(texte->navSettings(), std::nullopt);
    m_kacheln[kachelProfile]->setzen(texte->profiles(), std::nullopt);
    m_kacheln[kachelWeitere]->setzen(texte->navMore(), std::nullopt);
}

// A new parent counts like a new language, because the texts are looked up from this widget and
// may be found only once it has its place. The hero and the rows, once built, are not touched
// here.
void KachelStartScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        kachelTexte();
}

// `||` binds tighter than `?:`, so either condition alone gives 256. A geraeteKlasseMb of 0 does
// not count as weak: 512 gives 256, while 0 or 1024 gives 320 unless leistungsStufe is above 1.
int KachelStartScreen::heldPlakatBreite()
{
    const AppSettings &settings = AppSettings::instance();
    const bool schwach = settings.geraeteKlasseMb > 0 && settings.geraeteKlasseMb <= 512;
    return settings.leistungsStufe > 1 || schwach ? 256 : 320;
}

// Level 1 already turns the blur off, while the narrower poster starts at level 2.
bool KachelStartScreen::heldUnscharf()
{
    const AppSettings &settings = AppSettings::instance();
    return !settings.tvMode && settings.leistungsStufe == 0;
}

void KachelStartScreen::laden()
{
    // The lambda captures nothing and takes its arguments by value: a coroutine keeps its
    // parameters across the waits, while captures would go with the lambda object. Profile and
    // account are those at the time of the call.
    const auto ablauf = [](QPointer<KachelStartScreen> self, StartQuelle quelle,
                           std::function<LinkedHash<qint64, MediaProgress>()> offen, Profile profil, QString konto,
                           const Clock *clock) -> QCoro::Task<> {
        std::optional<KachelSchaufenster> schaufenster =
            co_await kachelSchaufensterLaden(std::move(quelle), std::move(offen), std::move(profil), std::move(konto),
                                             clock, QPointer<QObject>(self.data()));
        if (!self || !schaufenster)
            co_return;
        // aufbauen() reads both members, so they are set first. A failed load of the films also
        // gets here, with an empty result.
        self->m_schaufenster = std::move(*schaufenster);
        self->m_laedt = false;
        self->aufbauen();
    };
    startDetached(ablauf(QPointer<KachelStartScreen>(this), m_quelle, m_offen, ProfileManager::instance().active(),
                         NewItemsTracker::accountKey(AppSettings::instance()), &m_clock));
}

// Sets the next tick first, so the early return cannot stop the clock. Times are compared by whole
// minutes: 59,999 ms and 60,000 ms fall into minutes 0 and 1, and only such a change leads to
// aufbauen(). m_uhr keeps the earlier time until then.
void KachelStartScreen::uhrTakt()
{
    m_scheduler.nachMs(kUhrTaktMs, this, [this] { uhrTakt(); });
    const QDateTime jetzt = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    const auto minute = [](const QDateTime &t) { return t.toMSecsSinceEpoch() / 60'000; };
    if (minute(jetzt) == minute(m_uhr))
        return;
    m_uhr = jetzt;
    aufbauen();
}

// Called at construction, on a new minute and when the lists arrive. The time is written on every
// call; the lower part is built only once loading is over and nothing stands there yet. Without
// texts it returns before building, so the next minute tries again. m_aufbauten counts the calls
// that stop early too.
void KachelStartScreen::aufbauen()
{
    ++m_aufbauten;
    m_zeit->setText(kachelUhrzeit(m_uhr));
    m_datum->setText(kachelDatum(m_uhr));
    if (m_laedt || m_untenSpalte->count() > 0)
        return;
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;

    // The rows are built once, when the lists arrive; the clock's rebuilds leave them alone.
    if (const std::optional<VodItem> &held = m_schaufenster.held) {
        // The copy is for the button's lambda, which runs long after this method.
        const VodItem film = *held;
        auto *huelle = new QWidget(m_unten);
        auto *rand = new QVBoxLayout(huelle);
        rand->setContentsMargins(28, 26, 28, 0);
        rand->addWidget(new Held(
            film, *texte, [this, film] { oeffne(film, false); }, huelle));
        m_untenSpalte->addWidget(huelle);
    }
    // Films to continue open with `true` and carry their watched share; the new ones open with
    // `false` and get 0.
    QList<SchaufensterEintrag> weiter;
    for (const KachelWeiter &w : std::as_const(m_schaufenster.weiter)) {
        const VodItem film = w.film;
        weiter.append({film.title(), film.icon().value_or(QString()), [this, film] { oeffne(film, true); },
                       kachelFortschritt(w.fortschritt)});
    }
    QList<SchaufensterEintrag> filme;
    for (const VodItem &film : std::as_const(m_schaufenster.neueFilme))
        filme.append({film.title(), film.icon().value_or(QString()), [this, film] { oeffne(film, false); }, 0});
    QList<SchaufensterEintrag> serien;
    for (const SeriesItem &serie : std::as_const(m_schaufenster.neueSerien))
        serien.append({serie.title(), serie.cover().value_or(QString()), [this, serie] { oeffneSerie(serie); }, 0});
    // The lists are held by reference, so std::move() in the loop can still empty them although
    // the entries are const. Rows are added for empty lists too, so the layout has content after
    // this and the check at the top keeps them from being built twice.
    const struct
    {
        const char *name;
        QString titel;
        QList<SchaufensterEintrag> &eintraege;
    } reihen[] = {{"reihe-weiter", texte->continueWatching(), weiter},
                  {"reihe-filme", texte->optikRowNew(), filme},
                  {"reihe-serien", texte->optikRowNewSeries(), serien}};
    for (const auto &r : reihen) {
        auto *reihe = new SchaufensterReihe(r.titel, std::move(r.eintraege), m_unten);
        reihe->setObjectName(QString::fromLatin1(r.name));
        m_untenSpalte->addWidget(reihe);
    }
}

// At a page height of 720 the margins of 18 and 24 and the gap of 22 leave 656 for the header and
// the tiles, and the lower part starts just below the visible area.
void KachelStartScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list has no frame and no bars: its visible area is the page, and the first block is exactly that high.
    m_block->setFixedHeight(height());
}

void KachelStartScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), startAkzent().background());
}

void KachelStartScreen::keyPressEvent(QKeyEvent *event)
{
    // What a tile or a poster left goes to the ordinary move between the controls.
    if (const std::optional<FocusDirection> richtung = directionOfKey(event->key())) {
        // A move that finds no target leaves the key unaccepted, so it can go on to the parent
        // widgets.
        event->setAccepted(moveFocusDirectional(nullptr, *richtung));
        return;
    }
    event->ignore();
}

// The client is made from the settings as they are at this moment. The route holds film, client
// and flag by value, so it needs nothing of this page when the navigator calls it with a parent.
void KachelStartScreen::oeffne(const VodItem &film, bool weiter)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    const Navigator::Route route = [film, client, weiter](QWidget *parent) {
        return new VodDetailScreen(film, client, weiter, {}, parent);
    };
    Navigator::instance().push(route);
}

// Works like oeffne(): the route keeps its own copies of the series and the client.
void KachelStartScreen::oeffneSerie(const SeriesItem &serie)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    const Navigator::Route route = [serie, client](QWidget *parent) {
        return new SeriesDetailScreen(serie, client, false, false, parent);
    };
    Navigator::instance().push(route);
}

} // namespace tolvek
